/*
 * These tests run the installed command line tool as a separate process against a live file
 * watcher and policy store, with a fake session where the terminal would be. The tool, the watcher
 * and the store share one run folder, through which questions, answers and mode files pass. A
 * request reaches the session or the store while the test waits, so effects that may come after
 * the tool has exited are polled for with a long bound. Three of the tests end by checking that
 * the run folder holds nothing but mode files.
 */
#include "AgentTestHome.h"
#include "FakeAgentSession.h"
#include "VelkToolRunner.h"

#include <Velk/AgentChannel/AgentIntegrationInstaller.h>
#include <Velk/AgentChannel/MonitoringPolicyStore.h>
#include <Velk/AgentChannel/VelkAskFileWatcher.h>
#include <support/WaitUntil.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// The tool is a shell script that starts Python: on a loaded machine its effects take far longer
// than the default bound.
constexpr std::chrono::seconds toolTimeout{60};

using sync::MonitoringMode;
using sync::MonitoringPolicy;

// The real tool against the real watcher and policy store; only the terminal session is a double.
class VelkToolWithWatcherTest : public ::testing::Test {
protected:
    // Members are built in declaration order whatever this list says, so the tool is installed
    // after home has been constructed.
    VelkToolWithWatcherTest()
        : runner(AgentIntegrationInstaller::installCommandLineTool() + u"/velk"_s)
    {
        // The tool gets the same run folder as the store and the watcher. With another one its
        // requests would land where nobody looks.
        runner.setSession(sessionIdText(session.id()), home.runDir());
        store.registerSession(session.id());
        watcher.start();
    }

    // Sets the override and writes the mode file in one call, so both are done before the next
    // tool process starts.
    void setPolicy(const MonitoringPolicy& policy)
    {
        store.setOverride(session.id(), policy);
        store.writeModeFile(session.id());
    }
    // Only mode files stay behind; the tool cleans up its replies.
    QStringList leftInRunFolder() const
    {
        // The lookahead keeps the names that do not end in ".mode": "a.mode" is dropped, "a.reply"
        // stays. QDir::Files without QDir::Hidden also leaves out names that begin with a dot.
        return QDir(home.runDir()).entryList(QDir::Files).filter(QRegularExpression(u"^(?!.*\\.mode$)"_s));
    }

    // The order of these members matters. The watcher holds on to the directory and the store, so
    // it is declared after them and destroyed before them, and home outlives them all. The session
    // is a reference into the directory, which owns it.
    test::AgentTestHome home;
    MonitoringPolicyStore store{home.runDir()};
    test::FakeSessionDirectory directory;
    test::FakeAgentSession& session = directory.add();
    VelkAskFileWatcher watcher{directory, &store, home.runDir()};
    test::VelkToolRunner runner;
};

TEST_F(VelkToolWithWatcherTest, AsksAndPrintsTheUsersAnswer)
{
    // Started without waiting for its end, because the tool stays up until the answer is written
    // further down in this same test.
    auto process = runner.start({u"ask"_s, u"--question=Ship it?"_s, u"--options=Yes,No"_s, u"--program=claude-code"_s});
    ASSERT_TRUE(test::waitUntil([&] { return !session.explicitRequests.empty(); }, toolTimeout));
    const VelkAskRequest& request = session.explicitRequests.front();
    EXPECT_EQ(request.question, u"Ship it?"_s);
    EXPECT_EQ(request.options, (QStringList{u"Yes"_s, u"No"_s}));
    EXPECT_EQ(request.program, u"claude-code"_s);
    EXPECT_EQ(session.broughtToFront, 1);

    // What the session's answer delivery does when the user picks "Yes".
    ASSERT_TRUE(writeAnswer(u"Yes"_s, request.id));
    const auto result = test::VelkToolRunner::finish(*process);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "Yes");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(leftInRunFolder(), QStringList());
}

TEST_F(VelkToolWithWatcherTest, ReportsRefusalsOnStandardError)
{
    // The three values are the mode, the "llm" flag and the "cli" flag, as the JSON printed by the
    // mode command shows. Here a question only pings the user, and the tool exits with 1 so that
    // the agent asks in its own way.
    setPolicy({MonitoringMode::notifyOnly, true, true});
    const auto notified = runner.run({u"ask"_s, u"--question=Q?"_s});
    EXPECT_EQ(notified.exitCode, 1);
    EXPECT_EQ(notified.out, "");
    EXPECT_EQ(notified.err, "velk: user notified \xe2\x80\x94 they have not seen your question or details, fall back to "
                            "your own prompting\n");
    EXPECT_EQ(session.pings, QStringList{u"agent has a question — open this terminal to handle it"_s});

    // With the "cli" flag off, notify fails without a word and browse gives the reason.
    setPolicy({MonitoringMode::off, false, false});
    const auto refusedNotify = runner.run({u"notify"_s, u"--message=hello"_s});
    EXPECT_EQ(refusedNotify.exitCode, 1);
    EXPECT_EQ(refusedNotify.out + refusedNotify.err, "");
    const auto refusedBrowse = runner.run({u"browse"_s, u"http://127.0.0.1/"_s});
    EXPECT_EQ(refusedBrowse.exitCode, 1);
    EXPECT_EQ(refusedBrowse.err, "velk: agent CLI signals are disabled on this terminal\n");

    // The run folder stays the same and only the id changes, to one the directory does not hold.
    runner.setSession(u"11111111-2222-3333-4444-555555555555"_s, home.runDir());
    const auto unknown = runner.run({u"ask"_s, u"--question=Q?"_s});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.err, "velk: no such terminal session\n");
    EXPECT_EQ(leftInRunFolder(), QStringList());
}

TEST_F(VelkToolWithWatcherTest, NotifiesAndChangesPostureAndPin)
{
    EXPECT_EQ(runner.run({u"notify"_s, u"--message=Tests are green"_s}).exitCode, 0);
    // Checked without waiting: the ping must already have been delivered when notify returns 0.
    // The pin and the policy changes below are waited for.
    EXPECT_EQ(session.pings, QStringList{u"Tests are green"_s});

    EXPECT_EQ(runner.run({u"pin"_s, u"active"_s}).exitCode, 0);
    ASSERT_TRUE(test::waitUntil([&] { return session.pin == SessionPin::foreground; }, toolTimeout));

    EXPECT_EQ(runner.run({u"handle-explicitly"_s}).exitCode, 0);
    ASSERT_TRUE(test::waitUntil([&] { return store.overrides().contains(session.id()); }, toolTimeout));
    // Only the "llm" flag differs from the default policy; the mode stays handleQuestions.
    EXPECT_EQ(store.policy(session.id()), (MonitoringPolicy{MonitoringMode::handleQuestions, false, true}));
    EXPECT_EQ(runner.run({u"mode"_s}).out, R"({"mode":"handleQuestions","llm":false,"cli":true,"source":"override"})"
                                           "\n");

    EXPECT_EQ(runner.run({u"resume"_s}).exitCode, 0);
    ASSERT_TRUE(test::waitUntil([&] { return !store.overrides().contains(session.id()); }, toolTimeout));

    // An agent that stopped monitoring keeps its question channel and can hand the terminal back.
    EXPECT_EQ(runner.run({u"stop-monitoring"_s}).exitCode, 0);
    ASSERT_TRUE(test::waitUntil([&] { return store.overrides().contains(session.id()); }, toolTimeout));
    // The reverse of handle-explicitly: the mode goes off while both flags stay on.
    EXPECT_EQ(store.policy(session.id()), (MonitoringPolicy{MonitoringMode::off, true, true}));
    EXPECT_EQ(runner.run({u"resume"_s}).exitCode, 0);
    ASSERT_TRUE(test::waitUntil([&] { return !store.overrides().contains(session.id()); }, toolTimeout));
    EXPECT_EQ(runner.run({u"mode"_s}).out, R"({"mode":"handleQuestions","llm":true,"cli":true,"source":"default"})"
                                           "\n");
    EXPECT_EQ(leftInRunFolder(), QStringList());
}

TEST_F(VelkToolWithWatcherTest, ModeWatchPrintsEachChange)
{
    auto process = runner.start({u"mode"_s, u"--watch"_s});
    QByteArray seen;
    // Reading drains the process's output, so each call appends to what was seen before and counts
    // the line ends of the whole. A line that has arrived only in part is not counted yet.
    const auto lines = [&] {
        seen += process->readAllStandardOutput();
        return seen.count('\n');
    };
    ASSERT_TRUE(test::waitUntil([&] { return lines() == 1; }, toolTimeout));
    EXPECT_EQ(seen, R"({"mode":"handleQuestions","llm":true,"cli":true,"source":"default"})"
                    "\n");

    // Each change is made only after the line for the one before has been seen, so two changes
    // cannot merge into one.
    EXPECT_EQ(runner.run({u"stop-monitoring"_s}).exitCode, 0);
    ASSERT_TRUE(test::waitUntil([&] { return lines() == 2; }, toolTimeout));
    EXPECT_TRUE(seen.endsWith(R"({"mode":"off","llm":true,"cli":true,"source":"override"})"
                              "\n"));

    // Deleting the file prints nothing; a terminal registered again prints its new state.
    store.unregister(session.id());
    store.registerSession(session.id());
    // Two lines from before plus one for the new registration. The override went with the old
    // registration, so the source is "default" again.
    ASSERT_TRUE(test::waitUntil([&] { return lines() == 3; }, toolTimeout));
    EXPECT_TRUE(seen.endsWith(R"({"mode":"handleQuestions","llm":true,"cli":true,"source":"default"})"
                              "\n"));
    // The watch goes on until it is stopped, so it is killed, and its exit code is not checked.
    process->kill();
    test::VelkToolRunner::finish(*process);
}

} // namespace
} // namespace velk
