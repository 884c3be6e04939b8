/*
 * Drives the file watcher through a real run folder: a test drops a JSON request file, waits until
 * it vanishes, then checks the fake session, the policy store, the log and the reply files. A
 * refused request gets an error file and an empty answer, whereas a file that can't be decoded is
 * removed with just a log line. The fixture starts the watcher before each test, and two tests at
 * the end start their own to check the start itself. Request ids must differ within a test,
 * because the watcher drops an id it has already seen.
 */
#include "AgentTestHome.h"
#include "FakeAgentSession.h"
#include <support/LogCapture.h>

#include <Velk/AgentChannel/MonitoringPolicyStore.h>
#include <Velk/AgentChannel/VelkAskFileWatcher.h>
#include <support/WaitUntil.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using sync::MonitoringMode;
using sync::MonitoringPolicy;

class WatcherTest : public ::testing::Test {
protected:
    // Starts here and not in a constructor, since the ASSERT macros return from the function and
    // so can't be used in one.
    void SetUp() override
    {
        watcher.start();
        ASSERT_TRUE(watcher.isWatching());
    }

    // Drops a request the way the tool does: written under a temporary name, then renamed.
    void dropRaw(const QString& fileName, const QByteArray& content)
    {
        const QString path = home.runDir() + u'/' + fileName;
        ASSERT_TRUE(test::AgentTestHome::write(path + u".tmp"_s, content));
        // The rename makes the complete file appear at once. QFile::rename() does not replace an
        // existing file, so a name can be dropped again only after the watcher took the earlier
        // one.
        ASSERT_TRUE(QFile::rename(path + u".tmp"_s, path));
    }
    // `fields` gets "v", "id" and this session's id unless it has them.
    void drop(const QString& id, QJsonObject fields = {})
    {
        // The version and id are overwritten whatever the caller passed. Just the session is kept
        // when present, which lets a test address another terminal or send an invalid id.
        fields.insert(u"v"_s, 1);
        fields.insert(u"id"_s, id);
        if (!fields.contains(u"session"_s))
            fields.insert(u"session"_s, sessionIdText(session.id()));
        dropRaw(id + u".request"_s, QJsonDocument(fields).toJson());
    }
    // Waits until the watcher took the request file.
    bool consumed(const QString& fileName)
    {
        // A vanished file means that the watcher dealt with it, not that it accepted it: refused,
        // undecodable and duplicate requests are removed too.
        return test::waitUntil([&] { return !QFile::exists(home.runDir() + u'/' + fileName); });
    }
    bool dropAndWait(const QString& id, const QJsonObject& fields = {})
    {
        drop(id, fields);
        return consumed(id + u".request"_s);
    }
    QByteArray errorOf(const QString& id) const { return test::AgentTestHome::read(folder.filePath(id, u".error")); }
    bool hasEmptyAnswer(const QString& id) const
    {
        // The existence check is needed because QFileInfo reports size 0 for a missing file as
        // well.
        return QFile::exists(folder.filePath(id, u".answer")) && QFileInfo(folder.filePath(id, u".answer")).size() == 0;
    }
    void setPolicy(const MonitoringPolicy& policy)
    {
        // The override takes effect in memory at once; the mode file follows just because it is
        // written here too.
        store.setOverride(session.id(), policy);
        store.writeModeFile(session.id());
    }

    // Built in this order and destroyed in reverse: the home comes before those that take its
    // folder, and the watcher goes before the directory and store it refers to.
    test::AgentTestHome home;
    MonitoringPolicyStore store{home.runDir()};
    test::FakeSessionDirectory directory;
    // A reference to the fake that the directory owns, valid as long as no test removes it.
    test::FakeAgentSession& session = directory.add();
    VelkAskFileWatcher watcher{directory, &store, home.runDir()};
    RunFolder folder{home.runDir()};
};

TEST_F(WatcherTest, ShowsAQuestionAndBringsTheTerminalForward)
{
    // The kind is sent in capitals and still read as yes/no.
    ASSERT_TRUE(dropAndWait(u"q1"_s, {{u"question"_s, u"Ship it?"_s}, {u"options"_s, QJsonArray{u"Yes"_s, u"No"_s}},
                                       {u"kind"_s, u"YESNO"_s}, {u"program"_s, u"claude-code"_s}}));
    ASSERT_EQ(session.explicitRequests.size(), 1u);
    const VelkAskRequest& request = session.explicitRequests.front();
    EXPECT_EQ(request.id, u"q1"_s);
    EXPECT_EQ(request.attentionKind(), AttentionKind::yesNo);
    EXPECT_EQ(request.options, (QStringList{u"Yes"_s, u"No"_s}));
    EXPECT_EQ(session.broughtToFront, 1);
    EXPECT_FALSE(QFile::exists(folder.filePath(u"q1"_s, u".error")));
}

TEST_F(WatcherTest, RefusesQuestionsByPolicyWithTheirErrorReplies)
{
    struct Case {
        const char* name;
        MonitoringPolicy policy;
        QJsonObject fields;
        QByteArray error;
        QStringList pings;
        bool broughtForward = false;
    };
    // The cases fix the order of the checks. Mode off comes first, so the last case reports it
    // although cli is off too. Then cli: notifyOnlyCliOff is refused without a ping. The question
    // text is looked at last, since the unknown operation has none and still gets the monitoring
    // error. The notifyOnly ping is a fixed sentence, so "Secret details?" does not show up in it.
    const Case cases[] = {
        {"off", {MonitoringMode::off, true, true}, {{u"question"_s, u"Q?"_s}},
         "velk: monitoring is off for this terminal\n", {}},
        {"notifyOnly", {MonitoringMode::notifyOnly, true, true}, {{u"question"_s, u"Secret details?"_s}},
         "velk: user notified \xe2\x80\x94 they have not seen your question or details, fall back to your own prompting\n",
         {u"agent has a question — open this terminal to handle it"_s}},
        {"cliOff", {MonitoringMode::handleQuestions, true, false}, {{u"question"_s, u"Q?"_s}},
         "velk: agent CLI ask is disabled on this terminal\n", {}},
        {"notifyOnlyCliOff", {MonitoringMode::notifyOnly, true, false}, {{u"question"_s, u"Q?"_s}},
         "velk: agent CLI ask is disabled on this terminal\n", {}},
        // Refused, but the terminal still comes forward: the agent there wants the user.
        {"noQuestion", {MonitoringMode::handleQuestions, true, true}, {}, "velk: missing question\n", {}, true},
        {"emptyQuestion", {MonitoringMode::handleQuestions, true, true}, {{u"question"_s, u""_s}},
         "velk: missing question\n", {}, true},
        {"unknownOpIsAQuestion", {MonitoringMode::off, false, false}, {{u"op"_s, u"frobnicate"_s}},
         "velk: monitoring is off for this terminal\n", {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The session is shared by all rounds, so its record is reset. The list of questions is
        // left alone because it must stay empty throughout.
        session.pings.clear();
        session.broughtToFront = 0;
        setPolicy(c.policy);
        // Gives refused-0, refused-1 and so on; a repeated id would be taken as a duplicate and
        // get no reply.
        const QString id = u"refused-"_s + QString::number(n++);
        ASSERT_TRUE(dropAndWait(id, c.fields));
        EXPECT_EQ(errorOf(id), c.error);
        EXPECT_TRUE(hasEmptyAnswer(id));
        EXPECT_EQ(session.pings, c.pings);
        EXPECT_TRUE(session.explicitRequests.empty());
        EXPECT_EQ(session.broughtToFront, c.broughtForward ? 1 : 0);
    }
}

TEST_F(WatcherTest, NotifiesOrRefusesWithAnEmptyError)
{
    ASSERT_TRUE(dropAndWait(u"n1"_s, {{u"op"_s, u"notify"_s}, {u"question"_s, u"Build done"_s}}));
    // An empty text still notifies, with a stock sentence in its place.
    ASSERT_TRUE(dropAndWait(u"n2"_s, {{u"op"_s, u"notify"_s}, {u"question"_s, u""_s}}));
    EXPECT_EQ(session.pings, (QStringList{u"Build done"_s, u"agent flagged this terminal"_s}));
    // A notification that went through gets no reply files at all.
    EXPECT_FALSE(QFile::exists(folder.filePath(u"n1"_s, u".error")));
    EXPECT_FALSE(QFile::exists(folder.filePath(u"n1"_s, u".answer")));

    // Two separate reasons to refuse: monitoring is off, or the question channel is off while the
    // mode alone would allow a ping.
    for (const MonitoringPolicy policy : {MonitoringPolicy{MonitoringMode::off, true, true},
                                          MonitoringPolicy{MonitoringMode::notifyOnly, true, false}}) {
        setPolicy(policy);
        const QString id = u"n-refused-"_s + sync::toString(policy.mode);
        ASSERT_TRUE(dropAndWait(id, {{u"op"_s, u"Notify"_s}, {u"question"_s, u"x"_s}}));
        // The error file holds a single newline: the refusal is signalled but carries no text.
        EXPECT_EQ(errorOf(id), "\n");
        EXPECT_TRUE(hasEmptyAnswer(id));
    }
    // Still the two pings from the first part, so neither refused request reached the session.
    EXPECT_EQ(session.pings.size(), 2);
}

TEST_F(WatcherTest, RepliesWhenTheSessionIsMissingOrUnknown)
{
    test::LogCapture log{"velk.agentchannel"};
    const QUuid stranger = QUuid::fromString(u"11111111-2222-3333-4444-555555555555"_s);
    ASSERT_TRUE(dropAndWait(u"u1"_s, {{u"session"_s, stranger.toString(QUuid::WithoutBraces)}, {u"question"_s, u"Q"_s}}));
    ASSERT_TRUE(dropAndWait(u"u2"_s, {{u"session"_s, u"not-a-uuid"_s}}));
    // Written raw because drop() would fill in a session id, and this request must have none.
    dropRaw(u"u3.request"_s, R"({"v":1,"id":"u3","op":"setpin","pin":"idle"})");
    ASSERT_TRUE(consumed(u"u3.request"_s));
    for (const QString& id : {u"u1"_s, u"u2"_s, u"u3"_s}) {
        EXPECT_EQ(errorOf(id), "velk: no such terminal session\n") << id.toStdString();
        EXPECT_TRUE(hasEmptyAnswer(id));
    }
    // The sender gets the same error in all three cases; the log tells them apart. A valid but
    // unknown id is logged with the request id, a missing or malformed one with the file name.
    EXPECT_TRUE(log.contains(u"file watcher: no session 11111111-2222-3333-4444-555555555555 for request u1"_s));
    EXPECT_TRUE(log.contains(u"file watcher: missing/invalid session id in u2.request"_s));
    EXPECT_TRUE(log.contains(u"file watcher: missing/invalid session id in u3.request"_s));
    EXPECT_EQ(session.pin, SessionPin::auto_);
}

TEST_F(WatcherTest, ConsumesBadFilesWithoutActingOnThem)
{
    test::LogCapture log{"velk.agentchannel"};
    // Cut off in the middle of the JSON.
    dropRaw(u"bad.request"_s, "{\"v\":1,\"id\":");
    // Well-formed JSON, but the id would lead out of the run folder if a reply were named after
    // it.
    dropRaw(u"slash.request"_s, R"({"v":1,"id":"../../x","question":"Q"})");
    // Valid JSON with a question of 2,097,152 characters, so what gets it rejected is its size.
    dropRaw(u"big.request"_s, "{\"v\":1,\"id\":\"big\",\"question\":\"" + QByteArray(2 * 1024 * 1024, 'x') + "\"}");
    ASSERT_TRUE(consumed(u"bad.request"_s) && consumed(u"slash.request"_s) && consumed(u"big.request"_s));
    EXPECT_TRUE(log.contains(u"file watcher: failed to decode bad.request"_s));
    EXPECT_TRUE(log.contains(u"file watcher: failed to decode slash.request"_s));
    EXPECT_TRUE(log.contains(u"file watcher: failed to decode big.request"_s));
    EXPECT_TRUE(session.explicitRequests.empty());

    // Files still being written, and things that are not regular files, stay where they are
    // and block nothing: a FIFO would otherwise hang the read.
    ASSERT_TRUE(test::AgentTestHome::write(home.runDir() + u"/pending.request.tmp"_s, "{"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.runDir() + u"/fifo.request"_s).constData(), 0600), 0);
    // An ordinary request dropped after the FIFO shows that the watcher is still taking files.
    ASSERT_TRUE(dropAndWait(u"after"_s, {{u"question"_s, u"Still working?"_s}}));
    EXPECT_EQ(session.explicitRequests.size(), 1u);
    EXPECT_TRUE(QFile::exists(home.runDir() + u"/pending.request.tmp"_s));
    EXPECT_TRUE(QFileInfo::exists(home.runDir() + u"/fifo.request"_s));
    // Neither the three bad files nor the accepted question has produced a reply file.
    EXPECT_EQ(QDir(home.runDir()).entryList({u"*.answer"_s, u"*.error"_s}, QDir::Files), QStringList());
}

TEST_F(WatcherTest, DropsDuplicateIdsAndForgetsHalfPastTheCap)
{
    test::LogCapture log{"velk.agentchannel"};
    ASSERT_TRUE(dropAndWait(u"dup"_s, {{u"question"_s, u"Q"_s}}));
    // The same id with another text: the file is taken, but the question is not shown again and
    // nothing is logged.
    ASSERT_TRUE(dropAndWait(u"dup"_s, {{u"question"_s, u"Q again"_s}}));
    EXPECT_EQ(session.explicitRequests.size(), 1u);
    EXPECT_TRUE(log.lines().isEmpty());

    // These are dropped without waiting for each. With "dup" they make 256 remembered ids, which
    // is still within the cap.
    for (int i = 0; i < 255; ++i) {
        drop(u"id-"_s + QString::number(i), {{u"op"_s, u"agentactive"_s}});
    }
    ASSERT_TRUE(test::waitUntil([&] { return watcher.seenRequestIds().size() == 256; }));
    ASSERT_TRUE(dropAndWait(u"the-257th"_s, {{u"op"_s, u"agentactive"_s}}));
    // The new id makes 257, which is over the cap, so 128 are forgotten and 129 remain.
    EXPECT_EQ(watcher.seenRequestIds().size(), 129);
}

TEST_F(WatcherTest, SetsModeFromTheRequestAndTheUserDefault)
{
    // A missing "cli" comes from the user's default, whose question channel is off, not from the
    // terminal's own policy, which lets the request in.
    store.setUserDefault({MonitoringMode::handleQuestions, true, false});
    setPolicy({MonitoringMode::notifyOnly, true, true});
    // The operation matches in any letter case. The llm value "off" becomes false, and the absent
    // cli takes the default's false, which gives {handleQuestions, false, false}.
    ASSERT_TRUE(dropAndWait(u"m1"_s, {{u"op"_s, u"setMode"_s}, {u"mode"_s, u"handleQuestions"_s}, {u"llm"_s, u"off"_s},
                                       {u"agent"_s, u"Codex"_s}}));
    EXPECT_EQ(store.overrides().value(session.id()), (MonitoringPolicy{MonitoringMode::handleQuestions, false, false}));
    // The test did not call writeModeFile() after this request, so the watcher itself brought the
    // file up to date.
    EXPECT_EQ(test::AgentTestHome::read(store.modeFilePath(session.id())),
              R"({"mode":"handleQuestions","llm":false,"cli":false,"source":"override"})");
    EXPECT_EQ(session.runningAgent, detect::AgentKind::codex);
    EXPECT_TRUE(session.agentDetectedAt.isValid());

    // With the question channel off, the agent can no longer change the terminal.
    ASSERT_TRUE(dropAndWait(u"m2"_s, {{u"op"_s, u"setmode"_s}, {u"mode"_s, u"default"_s}}));
    EXPECT_EQ(errorOf(u"m2"_s), "velk: agent CLI signals are disabled on this terminal\n");
    EXPECT_TRUE(store.overrides().contains(session.id()));

    // Opens the channel again from the test's side, since m2 showed that a request can't do it.
    store.setUserDefault(MonitoringPolicy::defaultPolicy);
    setPolicy({MonitoringMode::handleQuestions, true, true});
    // Unlike operation names, mode names are case-sensitive. An unknown one leaves the override as
    // it was.
    for (const QString& ignored : {u"handlequestions"_s, u"bogus"_s}) {
        ASSERT_TRUE(dropAndWait(u"m-"_s + ignored, {{u"op"_s, u"SETMODE"_s}, {u"mode"_s, ignored}}));
        EXPECT_EQ(store.overrides().value(session.id()), (MonitoringPolicy{MonitoringMode::handleQuestions, true, true}));
    }
    // The mode "default" removes the override and clears the running agent that m1 set, even
    // though this request names one.
    ASSERT_TRUE(dropAndWait(u"m3"_s, {{u"op"_s, u"setmode"_s}, {u"mode"_s, u"default"_s}, {u"agent"_s, u"claude"_s}}));
    EXPECT_FALSE(store.overrides().contains(session.id()));
    EXPECT_EQ(session.runningAgent, std::nullopt);
    EXPECT_EQ(test::AgentTestHome::read(store.modeFilePath(session.id())),
              R"({"mode":"handleQuestions","llm":true,"cli":true,"source":"default"})");
}

TEST_F(WatcherTest, LinksUnlinksPinsAndDeclaresAgents)
{
    ASSERT_TRUE(dropAndWait(u"l1"_s, {{u"op"_s, u"link"_s}}));
    // Linking stores an override that switches llm off; the built-in default has it on.
    EXPECT_EQ(store.policy(session.id()), (MonitoringPolicy{MonitoringMode::handleQuestions, false, true}));
    ASSERT_TRUE(dropAndWait(u"a1"_s, {{u"op"_s, u"agentActive"_s}, {u"agent"_s, u"OpenCode"_s}}));
    EXPECT_EQ(session.runningAgent, detect::AgentKind::openCode);
    // An agent name that is not recognised leaves the one declared before in place.
    ASSERT_TRUE(dropAndWait(u"a2"_s, {{u"op"_s, u"agentactive"_s}, {u"agent"_s, u"aider"_s}}));
    EXPECT_EQ(session.runningAgent, detect::AgentKind::openCode);
    // Undoes both effects seen above: the override goes, and so does the running agent.
    ASSERT_TRUE(dropAndWait(u"u1"_s, {{u"op"_s, u"unlink"_s}}));
    EXPECT_FALSE(store.overrides().contains(session.id()));
    EXPECT_EQ(session.runningAgent, std::nullopt);

    ASSERT_TRUE(dropAndWait(u"p1"_s, {{u"op"_s, u"setPin"_s}, {u"pin"_s, u"foreground"_s}}));
    EXPECT_EQ(session.pin, SessionPin::foreground);
    // The session was pinned to the foreground just before, so the return to auto_ is a real
    // change.
    ASSERT_TRUE(dropAndWait(u"p2"_s, {{u"op"_s, u"setpin"_s}, {u"pin"_s, u"Idle"_s}}));
    EXPECT_EQ(session.pin, SessionPin::auto_);
}

TEST_F(WatcherTest, DecoratesTabs)
{
    test::LogCapture log{"velk.agentchannel"};
    // The icon is accepted because the fake directory lists it among its known symbols.
    ASSERT_TRUE(dropAndWait(u"t1"_s, {{u"op"_s, u"settab"_s}, {u"title"_s, u"API"_s}, {u"icon"_s, u"server.rack"_s},
                                       {u"color"_s, u"Lilac"_s}}));
    EXPECT_EQ(session.customTitle, u"API"_s);
    EXPECT_EQ(session.iconSymbolName, u"server.rack"_s);
    EXPECT_EQ(session.tintColorID, sync::TabTint::lilac);

    // Icon and colour are checked separately, and a bad value leaves the earlier one in place with
    // a log line.
    ASSERT_TRUE(dropAndWait(u"t2"_s, {{u"op"_s, u"settab"_s}, {u"icon"_s, u"no.such.symbol"_s}, {u"color"_s, u"teal"_s}}));
    EXPECT_EQ(session.iconSymbolName, u"server.rack"_s);
    EXPECT_EQ(session.tintColorID, sync::TabTint::lilac);
    EXPECT_TRUE(log.contains(u"setTab: unknown SF Symbol \"no.such.symbol\" — ignored"_s)) << log.lines().join(u'|').toStdString();
    EXPECT_TRUE(log.contains(u"setTab: unknown tint \"teal\" — ignored"_s));

    // Reset clears all three and wins over a title sent in the same request.
    ASSERT_TRUE(dropAndWait(u"t3"_s, {{u"op"_s, u"settab"_s}, {u"reset"_s, true}, {u"title"_s, u"ignored"_s}}));
    EXPECT_EQ(session.customTitle, std::nullopt);
    EXPECT_EQ(session.iconSymbolName, std::nullopt);
    EXPECT_EQ(session.tintColorID, std::nullopt);

    // Sets a title and tint again, so that t5 has something to clear.
    ASSERT_TRUE(dropAndWait(u"t4"_s, {{u"op"_s, u"settab"_s}, {u"title"_s, u"X"_s}, {u"color"_s, u"MINT"_s}}));
    // An empty string clears the field, which differs from a field left out, such as the title in
    // t2.
    ASSERT_TRUE(dropAndWait(u"t5"_s, {{u"op"_s, u"settab"_s}, {u"title"_s, u""_s}, {u"color"_s, u""_s}}));
    EXPECT_EQ(session.customTitle, std::nullopt);
    EXPECT_EQ(session.tintColorID, std::nullopt);
}

TEST_F(WatcherTest, HandsPaneRequestsToTheSession)
{
    ASSERT_TRUE(dropAndWait(u"b1"_s, {{u"op"_s, u"browse.open"_s}, {u"url"_s, u"http://127.0.0.1/"_s}}));
    ASSERT_TRUE(dropAndWait(u"b2"_s, {{u"op"_s, u"MD.read"_s}}));
    ASSERT_EQ(session.paneRequests.size(), 2u);
    EXPECT_EQ(session.paneRequests[0].url, u"http://127.0.0.1/"_s);
    // The operation is sent as "MD.read" and reported in lower case.
    EXPECT_EQ(session.paneRequests[1].operation(), u"md.read"_s);
}

TEST_F(WatcherTest, RefusesEveryAgentRequestWhenTheQuestionChannelIsOff)
{
    // Leaves the mode at handleQuestions, so the closed channel is the sole ground for refusal.
    setPolicy({MonitoringMode::handleQuestions, true, false});
    // One request of each kind that would change or use the terminal. The setmode entry asks for
    // cli to be switched on, which must fail too, or an agent could reopen the channel that was
    // closed to it.
    const QJsonObject requests[] = {
        {{u"op"_s, u"setpin"_s}, {u"pin"_s, u"idle"_s}},
        {{u"op"_s, u"settab"_s}, {u"title"_s, u"x"_s}},
        {{u"op"_s, u"agentactive"_s}, {u"agent"_s, u"codex"_s}},
        {{u"op"_s, u"link"_s}},
        {{u"op"_s, u"unlink"_s}},
        {{u"op"_s, u"setmode"_s}, {u"mode"_s, u"handleQuestions"_s}, {u"cli"_s, u"on"_s}},
        {{u"op"_s, u"browse.eval"_s}, {u"js"_s, u"document.cookie"_s}},
        {{u"op"_s, u"diagram.open"_s}, {u"dsl"_s, u"graph TD"_s}},
    };
    int n = 0;
    for (const QJsonObject& fields : requests) {
        const QString id = u"off-"_s + QString::number(n++);
        ASSERT_TRUE(dropAndWait(id, fields));
        EXPECT_EQ(errorOf(id), "velk: agent CLI signals are disabled on this terminal\n") << id.toStdString();
        EXPECT_TRUE(hasEmptyAnswer(id));
    }
    EXPECT_EQ(session.pin, SessionPin::auto_);
    EXPECT_EQ(session.customTitle, std::nullopt);
    EXPECT_EQ(session.runningAgent, std::nullopt);
    EXPECT_TRUE(session.paneRequests.empty());
    // The policy is just as it was set, so link, unlink and setmode left no trace in the store.
    EXPECT_EQ(store.policy(session.id()), (MonitoringPolicy{MonitoringMode::handleQuestions, true, false}));
}

TEST_F(WatcherTest, WithoutAPolicyStoreSkipsChangesAndAsksTheSessionsOwnStore)
{
    // The fixture's session has no store of its own either, so no policy applies to it: the link
    // is taken without effect and the question is shown.
    watcher.setPolicyStore(nullptr);
    ASSERT_TRUE(dropAndWait(u"link"_s, {{u"op"_s, u"link"_s}}));
    EXPECT_FALSE(store.overrides().contains(session.id()));
    ASSERT_TRUE(dropAndWait(u"ask"_s, {{u"question"_s, u"Q"_s}}));
    EXPECT_EQ(session.explicitRequests.size(), 1u);

    MonitoringPolicyStore own(home.runDir());
    // This session brings its own store, and the watcher, still without one, consults it for the
    // question.
    test::FakeAgentSession& other = directory.add(QUuid::createUuid(), &own);
    own.setOverride(other.id(), {MonitoringMode::off, false, false});
    ASSERT_TRUE(dropAndWait(u"own"_s, {{u"session"_s, sessionIdText(other.id())}, {u"question"_s, u"Q"_s}}));
    EXPECT_EQ(errorOf(u"own"_s), "velk: monitoring is off for this terminal\n");
}

TEST(VelkAskFileWatcherStart, LogsWhenTheFolderCannotBeOpened)
{
    test::AgentTestHome home;
    test::LogCapture log{"velk.agentchannel"};
    test::FakeSessionDirectory directory;
    const QString missing = home.filePath(u"no/such/run"_s);
    VelkAskFileWatcher watcher(directory, nullptr, missing);
    watcher.start();
    EXPECT_FALSE(watcher.isWatching());
    // The error number 2 is ENOENT: the folder does not exist, and start() has not created it.
    EXPECT_TRUE(log.contains(u"file watcher: failed to open "_s + missing + u": errno=2"_s));
}

TEST(VelkAskFileWatcherStart, TakesRequestsWrittenBeforeItStarted)
{
    test::AgentTestHome home;
    test::FakeSessionDirectory directory;
    test::FakeAgentSession& session = directory.add();
    // Written straight under its final name, which does no harm as no watcher is running yet.
    ASSERT_TRUE(test::AgentTestHome::write(
        home.runDir() + u"/early.request"_s,
        QJsonDocument(QJsonObject{{u"v"_s, 1}, {u"id"_s, u"early"_s}, {u"session"_s, sessionIdText(session.id())},
                                  {u"op"_s, u"setpin"_s}, {u"pin"_s, u"background"_s}})
            .toJson()));
    VelkAskFileWatcher watcher(directory, nullptr, home.runDir());
    watcher.start();
    // Checked with no wait in between, so start() must have handled the waiting file before it
    // returned.
    EXPECT_EQ(session.pin, SessionPin::background);
}

} // namespace
} // namespace velk
