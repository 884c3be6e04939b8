/*
 * Drives real TerminalSession objects end to end: most tests start a shell or launch command
 * inside the temporary home of a SessionFixture, send it bytes, and then poll with waitUntil or
 * screenShows until the session's state catches up. Questions reach a session from three sides,
 * namely its screen (rule, heuristic or language model), an agent's request files, or a direct
 * raise() call, and leave it through deliverAnswer, dismiss or a key press. Tests holding a
 * ManualClock step over time limits with advance() instead of waiting, while output and deferred
 * checks still need the event loop to run. PATH, the current directory, the front session and the
 * pull request interval belong to the whole process, so a test that changes one puts it back.
 */
#include "SessionFixture.h"

#include <Velk/AgentChannel/AgentSessionDirectory.h>
#include <Velk/AgentChannel/VelkAskFileWatcher.h>
#include <Velk/AgentChannel/VelkAskRequest.h>
#include <Velk/Sessions/FolderQuestion.h>
#include <Velk/Sessions/FrontSession.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <future>

using namespace Qt::StringLiterals;
using namespace velk;
using velk::test::ManualClock;
using velk::test::readFile;
using velk::test::SessionFixture;
using velk::test::waitUntil;

namespace {

// The parameter is a shell's program name, so each TEST_P below runs once per name listed where
// the suite is instantiated.
class ShellTest : public ::testing::TestWithParam<const char*> {
protected:
    // findExecutable searches PATH and returns an empty string when the shell is not installed;
    // the fixture then receives that empty string.
    QString shell() const { return QStandardPaths::findExecutable(QString::fromLatin1(GetParam())); }
};

} // namespace

// The shell itself dumps its environment after its startup files have run, so this checks what a
// program started at the prompt inherits, not just what was handed to the shell process.
TEST_P(ShellTest, EnvironmentHoldsVelksVariablesAndOnePath)
{
    SessionFixture fixture(shell());
    auto session = fixture.makeSession(fixture.home.path());
    session->start();
    ASSERT_EQ(session->status(), SessionStatus::running());
    const QString out = fixture.home.filePath(u"env.txt"_s);
    // Written aside and renamed into place: the file is there only once it is whole.
    session->terminalView().terminal().send(QStringLiteral("env > %1.tmp && mv %1.tmp %1\r").arg(out).toUtf8());
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(out); }));
    const QStringList lines = readFile(out).split(u'\n', Qt::SkipEmptyParts);
    // Collects every line for the name instead of stopping at the first. Comparing with a
    // one-element list therefore fails on a missing variable and on a duplicate alike: two PATH
    // lines would give a list of size 2.
    const auto value = [&](const QString& name) {
        QStringList found;
        for (const QString& line : lines) {
            if (line.startsWith(name + u'='))
                found << line.mid(name.size() + 1);
        }
        return found;
    };
    EXPECT_EQ(value(u"TERM"_s), QStringList{u"xterm-256color"_s});
    EXPECT_EQ(value(u"COLORTERM"_s), QStringList{u"truecolor"_s});
    // The comparison is case-sensitive: the id is expected in upper case and without braces.
    EXPECT_EQ(value(u"VELK_SESSION"_s), QStringList{session->id().toString(QUuid::WithoutBraces).toUpper()});
    EXPECT_EQ(value(u"VELK_RUN_DIR"_s), QStringList{runDirectoryPath()});
    EXPECT_EQ(value(u"VELK_OSC"_s), QStringList{u"7726"_s});
    // No override was set for this session, which is why the source reads "default".
    EXPECT_EQ(value(u"VELK_MODE"_s),
              QStringList{u"{\"mode\":\"handleQuestions\",\"llm\":true,\"cli\":true,\"source\":\"default\"}"_s});
    // value(0) yields an empty string when the list is empty, so a missing token shows up as
    // length 0 instead of an out-of-range access.
    EXPECT_EQ(value(u"VELK_TOKEN"_s).value(0).size(), 64);
    // Has to stop the test on failure, because first() on the next line needs a non-empty list.
    ASSERT_EQ(value(u"PATH"_s).size(), 1);
    // The trailing colon makes this a check for a whole first entry: a folder whose name merely
    // starts with "bin" would not pass.
    EXPECT_TRUE(value(u"PATH"_s).first().startsWith(velkDataPath() + u"/bin:"_s));
    EXPECT_FALSE(value(u"ZDOTDIR"_s).isEmpty());
}

// The shell reports its folder after cd, and the repository name is worked out from that folder.
// Leaving the repository has to clear the name again, not keep the last one.
TEST_P(ShellTest, CdReportsTheFolderAndItsRepository)
{
    SessionFixture fixture(shell());
    const QString repo = fixture.home.filePath(u"src/app"_s);
    // Characters that end a URL's path or start an escape, and one beyond ASCII, arrive as they are.
    const QString sub = repo + u"/sub dir #1?%41 é"_s;
    QDir().mkpath(sub);
    ASSERT_EQ(QProcess::execute(u"git"_s, {u"init"_s, u"-q"_s, repo}), 0);
    auto session = fixture.makeSession(fixture.home.path());
    QSignalSpy folders(session.get(), &TerminalSession::workingDirectoryChanged);
    session->start();
    // Inside double quotes the shell expands $HOME but leaves the space, '#' and '?' alone, so the
    // folder entered is exactly the one created above.
    session->terminalView().terminal().send(u"cd \"$HOME/src/app/sub dir #1?%41 é\"\r"_s.toUtf8());
    ASSERT_TRUE(waitUntil([&] { return session->workingDirectory() == sub; }))
        << session->workingDirectory().toStdString();
    // Waited for separately because the name may arrive after the folder does. The repository is
    // the parent "app", although the shell stands in a folder below it.
    EXPECT_TRUE(waitUntil([&] { return session->repoName() == u"app"_s; }));
    session->terminalView().terminal().send("cd /\r");
    ASSERT_TRUE(waitUntil([&] { return session->workingDirectory() == u"/"_s; }));
    EXPECT_TRUE(waitUntil([&] { return session->repoName() == std::nullopt; }));
}

// A folder that does not answer (its question held here, as a stopped mount holds a stat) has the shell
// started elsewhere; the tab keeps its folder, which is what gets saved, until the shell goes elsewhere:
// home too, where Velk runs here.
TEST_P(ShellTest, AShellStartedOutsideItsFolderThatDoesNotAnswerKeepsTheFolder)
{
    SessionFixture fixture(shell());
    const QString velkFolder = QDir::currentPath();
    // The current directory is shared by the whole process, so the guard below restores it. The
    // guard is declared after the fixture and so runs before the fixture is destroyed, which means
    // the process has left the temporary home by then.
    ASSERT_TRUE(QDir::setCurrent(fixture.home.path()));
    const auto velkFolderBack = qScopeGuard([&] { QDir::setCurrent(velkFolder); });
    // Including the shell's name gives the bash and zsh runs different folders, so the question
    // held open by one is never the one the other asks.
    const QString folder = u"/velk-test-stopped-mount-"_s + QString::fromLatin1(GetParam());
    std::promise<void> serverBack;
    // A shared_future can be copied, which lets the question keep its own copy; a plain future
    // could only be moved into it.
    const std::shared_future<void> back = serverBack.get_future().share();
    // Runs on every way out, including a failed ASSERT, so the question waiting on the future is
    // released instead of blocking for ever. It is declared after the promise and therefore still
    // finds it alive.
    const auto release = qScopeGuard([&] { serverBack.set_value(); });
    // No value means no answer came back in time, which is the state the session has to start in.
    // The question stays open until the guard above releases it.
    ASSERT_EQ(FolderQuestion::ask<bool>(folder, [back] { back.wait(); return true; }), std::nullopt);

    auto session = fixture.makeSession(folder);
    QSignalSpy folders(session.get(), &TerminalSession::workingDirectoryChanged);
    session->start();
    // Each command runs after the prompt before it, which reported where the shell is.
    for (const QString& marker : {u"first"_s, u"second"_s}) {
        session->terminalView().terminal().send((u"touch \"$HOME/"_s + marker + u"\"\r"_s).toUtf8());
        ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(fixture.home.filePath(marker)); }));
    }
    // The marker files can exist before the session has processed the shell's output. Two "touch"
    // lines in the preview show that the session has caught up with both commands, so the checks
    // that nothing changed are not made too early.
    ASSERT_TRUE(waitUntil([&] { return session->previewLines().join(u'\n').count(u"touch"_s) >= 2; }));
    EXPECT_EQ(session->workingDirectory(), folder);
    // Also rules out a change that was reported and then taken back, which comparing the folder
    // alone would miss.
    EXPECT_EQ(folders.count(), 0);

    // The first real move since the start: the shell now reports a folder it went to, and that
    // replaces the kept one.
    session->terminalView().terminal().send("cd ~\r");
    EXPECT_TRUE(waitUntil([&] { return session->workingDirectory() == fixture.home.path(); }))
        << session->workingDirectory().toStdString();
}

// The generator names the runs after the shell, as in
// Shells/ShellTest.CdReportsTheFolderAndItsRepository/zsh, so that one shell can be picked with a
// test filter.
INSTANTIATE_TEST_SUITE_P(Shells, ShellTest, ::testing::Values("bash", "zsh"),
                         [](const auto& info) { return std::string(info.param); });

// The folder reaches the shell as part of a command string, so its name has to be quoted. The test
// proves it twice: by running a command in a folder with an awkward name, and by comparing the
// exact arguments for a simpler one.
TEST(TerminalSession, LaunchCommandRunsInAFolderWhoseNameIsNotCode)
{
    SessionFixture fixture;
    // The name holds a double quote, a command substitution and a single quote. If any quoting
    // gave way, "touch x" would run and leave a file x, which the checks below look for in both
    // the home and the folder.
    const QString folder = fixture.home.filePath(u"a\"$(touch x)'b"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    auto session = fixture.makeSession(folder, u"sh -c 'pwd > here.txt; echo launched'"_s);
    session->start();
    ASSERT_TRUE(SessionFixture::screenShows(*session, u"launched"_s));
    // here.txt is written through a relative path, so finding it in this folder with this content
    // shows that the command's current directory was right.
    EXPECT_EQ(readFile(folder + u"/here.txt"_s).trimmed(), folder);
    EXPECT_FALSE(QFile::exists(fixture.home.filePath(u"x"_s)));
    EXPECT_FALSE(QFile::exists(folder + u"/x"_s));
    // A single quote cannot appear inside single quotes, so it becomes '\'' (close, escaped quote,
    // reopen): /tmp/it's turns into '/tmp/it'\''s'. The && keeps the command from running
    // elsewhere when cd fails, and exec lets it take the shell's place.
    EXPECT_EQ(TerminalSession::launchArguments(u"/tmp/it's"_s, u"claude"_s),
              (QStringList{u"-l"_s, u"-i"_s, u"-c"_s, u"cd '/tmp/it'\\''s' && exec claude"_s}));
}

// An empty list stands for a shell waiting at its prompt; otherwise the list holds the names of
// the running job's programs in pipeline order.
TEST(TerminalSession, ForegroundProgramsNameWhatRunsInsteadOfTheShell)
{
    SessionFixture fixture;
    auto session = fixture.makeSession(fixture.home.path());
    session->start();
    const auto type = [&](QByteArrayView keys) { session->terminalView().terminal().send(keys); };
    // The typed line shows $((6*7)) and only the output shows 42, so finding ready-42 proves that
    // the shell has run the command and not merely echoed it.
    type("echo ready-$((6*7))\r");
    ASSERT_TRUE(SessionFixture::screenShows(*session, u"ready-42"_s));
    EXPECT_TRUE(session->foregroundPrograms().isEmpty()) << "a shell at its prompt";

    type("sleep 1000 | cat\r");
    // Polled because the shell needs a moment to start both programs, and a first look may find
    // none or just one of them.
    EXPECT_TRUE(waitUntil([&] { return session->foregroundPrograms() == QStringList{u"sleep"_s, u"cat"_s}; }))
        << session->foregroundPrograms().join(u' ').toStdString();
    // Byte 3 is Ctrl+C: the terminal interrupts the whole pipeline and the shell returns to its
    // prompt.
    type("\x03");
    EXPECT_TRUE(waitUntil([&] { return session->foregroundPrograms().isEmpty(); }));

    // A launch command replaces its shell, which then counts as that command.
    auto launched = fixture.makeSession(fixture.home.path(), u"sleep 1000"_s);
    launched->start();
    EXPECT_TRUE(waitUntil([&] { return launched->foregroundPrograms() == QStringList{u"sleep"_s}; }));
}

// Exit code 0 completes the session. A non-zero code such as 130 and death by a signal both count
// as failed. In the last command $$ sits inside single quotes, so it is the inner sh that expands
// it and kills itself.
TEST(TerminalSession, ExitStatusEndsTheSession)
{
    SessionFixture fixture;
    for (const auto& [command, expected] : {std::pair{u"sh -c 'exit 0'"_s, SessionStatus::completed(0)},
                                            std::pair{u"sh -c 'exit 130'"_s, SessionStatus::failed()},
                                            std::pair{u"sh -c 'kill -9 $$'"_s, SessionStatus::failed()}}) {
        SCOPED_TRACE(command.toStdString());
        auto session = fixture.makeSession(fixture.home.path(), command);
        session->start();
        // The init-capture gives the lambda an ordinary reference, because not every compiler lets
        // a lambda capture a structured binding directly.
        EXPECT_TRUE(waitUntil([&, &wanted = expected] { return session->status() == wanted; }));
    }
}

// Follows two questions in a row from one command: the first is detected on the screen and
// answered with a whole line, the second reads a single key. The answers file shows what the
// program received.
TEST(TerminalSession, AScreenQuestionIsRaisedOnceAndAnsweredByTyping)
{
    SessionFixture fixture;
    ManualClock clock;
    auto session = fixture.makeSession(fixture.home.path());
    const QString answers = fixture.home.filePath(u"answers.txt"_s);
    session->start();
    // printf assembles the question from its arguments, so the command line echoed by the shell
    // does not contain "Continue? [y/N]" and only the printed prompt can match. arg() fills both
    // %1 with the file path and leaves the %s for printf.
    session->terminalView().terminal().send(
        QStringLiteral("printf '%s? [y/%s] ' Continue N; read a; echo \"got:$a\" > %1; printf 'Pick 1-3: '; "
                       "read -n 1 b; echo \" picked:$b\" >> %1\r")
            .arg(answers)
            .toUtf8());
    ASSERT_TRUE(waitUntil([&] { return session->needsAttention(); }));
    ASSERT_TRUE(session->attentionSignal().has_value());
    EXPECT_EQ(session->attentionSignal()->kind, AttentionKind::yesNo);
    EXPECT_EQ(session->attentionSignal()->source, AttentionSignal::Source::pattern);
    EXPECT_EQ(session->status(), SessionStatus::waitingForInput());
    // Bucket 0 holds the sessions that need attention; they go there whatever else would decide
    // their place.
    EXPECT_EQ(session->sidebarBucket(TerminalSession::now()), 0);
    // Leaves time for further screen updates to be checked; none of them may notify a second time
    // for the same question.
    QTest::qWait(200);
    EXPECT_EQ(fixture.notifications.count, 1);

    // The attention and the status change inside the call itself, so the next two checks need no
    // waiting.
    session->deliverAnswer(u"y"_s);
    EXPECT_FALSE(session->needsAttention());
    EXPECT_EQ(session->status(), SessionStatus::running());
    ASSERT_TRUE(SessionFixture::screenShows(*session, u"Pick 1-3:"_s));
    session->deliverAnswer(u"2"_s);
    // The file exists as soon as the first answer is written, so the test waits for the second
    // line's text and not for the file.
    ASSERT_TRUE(waitUntil([&] { return readFile(answers).contains(u"picked"_s); }));
    EXPECT_EQ(readFile(answers), u"got:y\n picked:2\n"_s);
}

// Walks one question through its ways of staying quiet or coming back: answered by a key with the
// screen nearly unchanged, asked again on a different screen, dismissed and repeated soon, and
// repeated after the quiet period.
TEST(TerminalSession, TypingAnswersAndTheSameScreenStaysQuiet)
{
    SessionFixture fixture;
    ManualClock clock;
    auto session = fixture.makeSession(fixture.home.path());
    session->start();
    // The answer hint is spliced in by printf, so the echoed command line itself matches no rule.
    session->terminalView().terminal().send("printf 'Overwrite config? [y/%s] ' N\r");
    ASSERT_TRUE(waitUntil([&] { return session->needsAttention(); }));

    // A key event on the view counts as typing by the user, while bytes passed to terminal().send
    // do not: the prompt above was raised right after a send, with the clock standing still.
    QTest::keyClick(&session->terminalView(), Qt::Key_N);
    EXPECT_FALSE(session->needsAttention());
    // The echoed key changes one line: near-identical screens after the answer raise nothing, even
    // once the typing is old.
    clock.advance(10);
    QTest::qWait(300);
    EXPECT_FALSE(session->needsAttention());

    // A key press answers: the same question on a screen that moved on (by more than two lines) is
    // raised again at once.
    session->terminalView().terminal().send("\rclear; seq 20 23; printf 'Overwrite config? [y/%s] ' N\r");
    // The command just sent begins with a carriage return because the "n" typed above is still on
    // the shell's line; without it the shell would read "nclear" and the screen would not be
    // cleared. seq adds four lines, 20 to 23, which takes the screen past the two-line difference.
    ASSERT_TRUE(waitUntil([&] { return session->needsAttention(); }));

    // Closed without an answer, the same question stays quiet for ten minutes; later it is raised again.
    session->dismiss();
    session->terminalView().terminal().send("\r");
    clock.advance(5);
    // The wording differs from the dismissed question in letter case and in a doubled question
    // mark, yet it must count as the same one. The new seq numbers change the screen, so it is the
    // question that is recognised and not an identical screen.
    session->terminalView().terminal().send("clear; seq 30 33; printf 'overwrite CONFIG?? [y/%s] ' N\r");
    ASSERT_TRUE(SessionFixture::screenShows(*session, u"overwrite CONFIG??"_s));
    QTest::qWait(400);
    EXPECT_FALSE(session->needsAttention());
    // Together with the 5 s above, 606 s have passed since the dismissal, just over the ten
    // minutes (600 s) of quiet.
    clock.advance(601);
    session->terminalView().terminal().send("\rclear; seq 40 43; printf 'Overwrite config? [y/%s] ' N\r");
    EXPECT_TRUE(waitUntil([&] { return session->needsAttention(); }));
}

TEST(TerminalSession, AnAnsweredQuestionLeftOnTheScreenIsNotRaisedAgain)
{
    // The reply echoed after the question, or none for a bare Return; then the program's own output.
    for (const QString& answer : {u"y"_s, u""_s}) {
        SCOPED_TRACE(answer.toStdString());
        SessionFixture fixture;
        auto session = fixture.makeSession(fixture.home.path());
        session->start();
        // The prompt is built by a command substitution, so the echoed command line does not hold
        // the finished question. The three echo commands push further output below the answered
        // question, which stays visible.
        session->terminalView().terminal().send(
            "read -p \"$(printf '%s? [y/%s] ' Continue N)\" a; echo \"after:$a\"; echo second; echo third\r");
        ASSERT_TRUE(waitUntil([&] { return session->needsAttention(); }));
        session->deliverAnswer(answer);
        ASSERT_TRUE(waitUntil([&] { return session->previewLines().join(u'\n').contains(u"third"_s); }));
        EXPECT_FALSE(session->needsAttention());

        // Asked anew, the same question is raised.
        session->terminalView().terminal().send("read -p \"$(printf '%s? [y/%s] ' Continue N)\" a\r");
        EXPECT_TRUE(waitUntil([&] { return session->needsAttention(); }));
    }
}

// Two separate reasons for not raising: the session's policy, and the user already looking at the
// terminal.
TEST(TerminalSession, ScreenSignalsFollowThePolicy)
{
    SessionFixture fixture;
    ManualClock clock;
    auto session = fixture.makeSession(fixture.home.path());
    // The second field switches the language model off for this terminal. With it off, a prompt
    // that matches a rule plainly raises nothing either.
    fixture.policyStore.setOverride(session->id(), {sync::MonitoringMode::handleQuestions, false, true});
    session->start();
    // The prompt is written out whole here, unlike in the other tests, so the echoed command line
    // carries it as well; neither copy may raise anything.
    session->terminalView().terminal().send("printf 'Continue? [y/N] '\r");
    ASSERT_TRUE(SessionFixture::screenShows(*session, u"Continue? [y/N]"_s));
    QTest::qWait(200);
    EXPECT_FALSE(session->needsAttention());

    // The user looking at this terminal gets no raise either.
    fixture.policyStore.removeOverride(session->id());
    FrontSession::setActiveSession(session.get());
    AttentionSignal signal;
    signal.kind = AttentionKind::yesNo;
    signal.triggerLine = u"line"_s;
    session->raise(signal);
    // Whether the test program has an active window depends on the desktop it runs on, so the
    // expected result is derived from the actual state: the raise is held back only when the
    // application is active as well.
    const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    EXPECT_EQ(session->needsAttention(), !active);
    // The front session is kept for the whole process, so it is reset before this session is
    // destroyed.
    FrontSession::setActiveSession(nullptr);
}

// A question from an agent belongs to a request id, and its outcome is left as files named after
// that id in the run folder: .answer holds the reply, .error the reason why there is none.
TEST(TerminalSession, AgentQuestionsAreAnsweredThroughTheAnswerFile)
{
    SessionFixture fixture;
    auto session = fixture.makeSession(fixture.home.path());
    const RunFolder run(runDirectoryPath());
    VelkAskRequest first;
    first.id = u"req-1"_s;
    first.question = u"Deploy now?"_s;
    first.options = QStringList{u"yes"_s, u"no"_s};
    session->raiseExplicit(first);
    EXPECT_EQ(session->currentExplicitReqId(), u"req-1"_s);
    EXPECT_EQ(fixture.notifications.count, 1);

    // Typing does not dismiss an agent's question; a newer question supersedes it.
    session->terminalView().setSessionActive(true);
    QTest::keyClick(&session->terminalView(), Qt::Key_X);
    EXPECT_TRUE(session->needsAttention());
    // Only the id differs from the first request, so the id alone decides that this is a new
    // question; the equal text does not merge the two.
    VelkAskRequest second = first;
    second.id = u"req-2"_s;
    session->raiseExplicit(second);
    EXPECT_EQ(readFile(run.filePath(u"req-1"_s, u".error")), u"velk: superseded by another question\n"_s);
    // A superseded request gets an .answer file besides its .error, whereas a request that was
    // really answered has an .answer and no .error, as checked below.
    EXPECT_TRUE(QFile::exists(run.filePath(u"req-1"_s, u".answer")));

    session->deliverAnswer(u"yes"_s);
    EXPECT_EQ(readFile(run.filePath(u"req-2"_s, u".answer")), u"yes"_s);
    EXPECT_FALSE(QFile::exists(run.filePath(u"req-2"_s, u".error")));
    EXPECT_FALSE(session->needsAttention());

    VelkAskRequest third = first;
    third.id = u"req-3"_s;
    session->raiseExplicit(third);
    session->dismiss();
    EXPECT_EQ(readFile(run.filePath(u"req-3"_s, u".error")), u"velk: the user dismissed the question\n"_s);
}

// The policy decides what becomes of an agent's request: a plain notice, a question the terminal
// holds, or a change of the policy itself through the link and unlink operations.
TEST(TerminalSession, PolicyShapesAgentQuestions)
{
    SessionFixture fixture;
    auto session = fixture.makeSession(fixture.home.path());
    VelkAskRequest request;
    request.id = u"r"_s;
    // With notifyOnly the user gets a fixed sentence instead of the agent's question, and no
    // request id is held, so the session has nothing of its own to answer.
    fixture.policyStore.setOverride(session->id(), {sync::MonitoringMode::notifyOnly, true, true});
    session->raiseExplicit(request);
    ASSERT_TRUE(session->attentionSignal().has_value());
    EXPECT_EQ(session->attentionSignal()->kind, AttentionKind::confirmation);
    EXPECT_EQ(session->attentionSignal()->description, u"agent has a question — open this terminal to handle it"_s);
    EXPECT_EQ(session->currentExplicitReqId(), std::nullopt);
    session->dismiss();

    fixture.policyStore.removeOverride(session->id());
    // The request still has no question text. The notice above did not need one, but handled as a
    // real question under the default policy it raises nothing.
    session->raiseExplicit(request);
    EXPECT_FALSE(session->needsAttention());

    request.op = u"LINK"_s;
    // The upper-case LINK is accepted, so the operation's letter case does not matter here.
    // Linking stores an override for this terminal that turns the language model off, and
    // unlinking removes the override altogether.
    session->handleExplicitRequest(request);
    EXPECT_EQ(fixture.policyStore.policy(session->id()),
              (sync::MonitoringPolicy{sync::MonitoringMode::handleQuestions, false, true}));
    request.op = u"unlink"_s;
    session->handleExplicitRequest(request);
    EXPECT_FALSE(fixture.policyStore.overrides().contains(session->id()));
}

// The steps build on one another to show the precedence: a detected role moves the session from
// bucket 1 to 2, a pin outranks the role (1 for foreground, 3 for idle), and attention outranks
// the pin with bucket 0.
TEST(TerminalSession, SidebarBucketsFollowPinRoleAndAge)
{
    SessionFixture fixture;
    auto session = fixture.makeSession(fixture.home.path());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(session->sidebarBucket(now), 1);
    session->setDetectedRole(detect::DetectedServerRole{detect::DetectedServerRole::LogTail{u"tail"_s}});
    EXPECT_EQ(session->sidebarBucket(now), 2);
    session->setPin(SessionPin::foreground);
    EXPECT_EQ(session->sidebarBucket(now), 1);
    session->setPin(SessionPin::idle);
    EXPECT_EQ(session->sidebarBucket(now), 3);
    session->raiseNotifyOnly(u"ping"_s);
    EXPECT_EQ(session->sidebarBucket(now), 0);
}

// The title and tint belong to the folder, not to the tab. Changing folder has to load the new
// folder's look without writing the old look over it.
TEST(TerminalSession, CustomizationIsSavedPerFolderAndAppliedOnArrival)
{
    SessionFixture fixture;
    const QString first = fixture.home.filePath(u"one"_s);
    const QString second = fixture.home.filePath(u"two"_s);
    QDir().mkpath(first);
    QDir().mkpath(second);
    // Saved before the session exists, so it can reach the tab only by being looked up on arrival.
    fixture.persistence.setCustomization({u"Second"_s, sync::TabTint::amber, u"star"_s}, second);

    auto session = fixture.makeSession(first);
    session->setCustomTitle(u"API"_s);
    // Looked up with a trailing slash although it was saved without one: both spellings lead to
    // the same entry.
    EXPECT_EQ(fixture.persistence.customization(first + u"/"_s)->customTitle, u"API"_s);
    // Writes the pending changes out at once, so the file can be read on the next line.
    fixture.persistence.flushNow();
    EXPECT_TRUE(readFile(velkDataPath() + u"/tab-customizations.json"_s).contains(SessionPersistence::canonicalFolderKey(first)));

    session->setWorkingDirectory(second);
    EXPECT_EQ(session->displayTitle(), u"Second"_s);
    EXPECT_EQ(session->tintColorID(), sync::TabTint::amber);
    // Arriving must leave both entries alone: "API" is not carried into the second folder, and
    // "Second" is not written back to the first.
    EXPECT_EQ(fixture.persistence.customization(second)->customTitle, u"Second"_s);
    EXPECT_EQ(fixture.persistence.customization(first)->customTitle, u"API"_s);
}

// The look is saved under where a folder really leads, which is asked off the GUI thread: a tab
// that reaches it through a symbolic link takes it once that is known, and one that left the link
// first does not.
TEST(TerminalSession, ALinkedFolderTakesTheLookSavedWhereItLeads)
{
    SessionFixture fixture;
    const QString target = fixture.home.filePath(u"target"_s);
    const QString link = fixture.home.filePath(u"link"_s);
    const QString other = fixture.home.filePath(u"other"_s);
    QDir().mkpath(target);
    QDir().mkpath(other);
    ASSERT_TRUE(QFile::link(target, link));
    // Stored under the target and never under the link, so the tab opened on the link can take it
    // only after the link has been resolved.
    fixture.persistence.setCustomization({u"Target"_s, sync::TabTint::amber, std::nullopt}, target);

    auto session = fixture.makeSession(link);
    EXPECT_TRUE(waitUntil([&] { return session->displayTitle() == u"Target"_s; }));
    EXPECT_EQ(session->tintColorID(), sync::TabTint::amber);

    auto passing = fixture.makeSession(other);
    // No events are processed between these two moves, so the answer about the link cannot be
    // handled until the tab is back in the other folder.
    passing->setWorkingDirectory(link);
    passing->setWorkingDirectory(other);
    // Every answer handed over: the link's came after the tab had left it.
    FolderQuestion::waitForRunningQuestions();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(passing->customTitle(), std::nullopt);
}

// Each case lets a program write the exact bytes it read into a file, so the line endings added by
// deliverAnswer can be compared one by one.
TEST(TerminalSession, AnswerPayloads)
{
    struct Case {
        const char* name;
        // What the program is expected to have read, after the terminal has turned carriage
        // returns into newlines.
        QString command;
        QString typed;
    };
    // To a program reading keys (raw mode) a single digit, in any script, goes without a carriage
    // return and everything else gets one; to one reading whole lines every answer gets one. The
    // kernel turns each carriage return into a newline for both.
    const Case cases[] = {
        {"raw mode", u"sh -c 'stty -icanon; head -c 9 > typed.txt'"_s, u"1y\n12\n\n\u0663"_s},
        {"canonical mode", u"cat > typed.txt"_s, u"1\ny\n12\n\n\u0663\n"_s},
    };
    // In raw mode the five answers arrive as "1", "y\n", "12\n", "\n" and the two UTF-8 bytes of
    // U+0663, which makes 1 + 2 + 3 + 1 + 2 = 9 bytes, the count head waits for. Changing the
    // answers means changing that count too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionFixture fixture;
        auto session = fixture.makeSession(fixture.home.path(), c.command);
        session->start();
        // The file appears when the redirection opens it. In the raw case that comes after stty,
        // so no answer is sent before the terminal mode has been set.
        ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(fixture.home.filePath(u"typed.txt"_s)); }));
        for (const QString& answer : {u"1"_s, u"y"_s, u"12"_s, u""_s, u"\u0663"_s})
            EXPECT_TRUE(session->deliverAnswer(answer));
        // Ctrl+D at the start of a line ends the input of cat, which would otherwise read on; head
        // stops by itself after nine bytes.
        session->terminalView().terminal().send("\x04\x04");
        ASSERT_TRUE(waitUntil([&] { return session->status() != SessionStatus::running(); }));
        EXPECT_EQ(readFile(fixture.home.filePath(u"typed.txt"_s)), c.typed);
    }
}

namespace {

// A network backend that always answers the attention question the same way and counts the asks.
// While `gate` runs, each answer waits for its timeout.
struct ScriptedBackend : LLMBackend {
    // Raised before any waiting on the gate, so a test can see that the model was asked while its
    // answer is still held.
    int detectCalls = 0;
    QString lastPrompt;
    // Inactive by default, in which case answers come straight away. A test starts it to hold an
    // answer and restarts it with 0 to let the answer go.
    QTimer gate;
    bool isAvailable() const override { return true; }
    QCoro::Task<void> prewarm() override { co_return; }
    std::unique_ptr<LLMTextStream> summarizeQuestion(const QString&) override { return nullptr; }
    QCoro::Task<QStringList> suggestReplies(QString) override { co_return QStringList(); }
    QCoro::Task<std::optional<QString>> describeActivity(QString) override { co_return std::nullopt; }
    // Takes the text by value: the coroutine may be suspended at the gate, and a reference could
    // outlive the caller's string.
    QCoro::Task<std::optional<AttentionDetectionResult>> detectAttention(QString text) override
    {
        ++detectCalls;
        lastPrompt = text;
        if (gate.isActive())
            co_await gate;
        co_return AttentionDetectionResult{AttentionKind::generalInput, u"Name of the branch?"_s, {}, u"git"_s,
                                           u"ends with a question"_s};
    }
};

// A directory that knows exactly one session and answers any other id with null. It keeps a
// reference, so it has to be declared after the session and be destroyed before it.
class Directory : public AgentSessionDirectory {
public:
    explicit Directory(TerminalSession& session)
        : m_session(session)
    {
    }
    AgentSession* agentSession(const QUuid& id) override { return id == m_session.id() ? &m_session : nullptr; }
    bool hasSymbolImage(const QString&) const override { return true; }

private:
    TerminalSession& m_session;
};

} // namespace

// Runs the language model path with a scripted reply and checks that the parts of that reply
// arrive unchanged in the session's signal.
TEST(TerminalSession, TheDeferredModelPassRunsOnceAndCarriesItsReason)
{
    SessionFixture fixture;
    auto backend = std::make_shared<ScriptedBackend>();
    fixture.factory->backend = backend;
    // The backend and the preference are in place before configure() is called, and all of it
    // happens before the session produces its first output.
    fixture.preference.useOllama(u"llama3"_s);
    fixture.preference.setDebugDetectReason(true);
    fixture.localLLM.configure();
    auto session = fixture.makeSession(fixture.home.path());
    session->start();
    // Output that no rule matches, changing for a while: one check, 1.5 s after the first change.
    session->terminalView().terminal().send("for i in 1 2 3 4 5; do echo step $i; sleep 0.1; done; printf 'branch> '\r");
    ASSERT_TRUE(waitUntil([&] { return session->needsAttention(); }));
    // Five steps 0.1 s apart and the prompt after them fit into about 0.5 s, well inside the 1.5 s
    // delay, so the single check sees the finished screen. A check per change would have counted
    // more.
    EXPECT_EQ(backend->detectCalls, 1);
    // Eleven newlines at most means that the model is given no more than twelve lines of text.
    EXPECT_LE(backend->lastPrompt.count(u'\n'), 11);
    ASSERT_TRUE(session->attentionSignal().has_value());
    EXPECT_EQ(session->attentionSignal()->source, AttentionSignal::Source::llm);
    EXPECT_EQ(session->attentionSignal()->question, u"Name of the branch?"_s);
    EXPECT_EQ(session->attentionSignal()->debugReason, u"ends with a question"_s);
    EXPECT_EQ(session->attentionSignal()->programContext, u"git"_s);
}

// Covers the whole round trip: the tool in the shell leaves a request, the watcher finds the
// session through the directory and raises the question, and the answer travels back to the tool,
// which prints it.
TEST(TerminalSession, VelkAskFromTheShellIsAnsweredThroughTheSession)
{
    SessionFixture fixture;
    auto session = fixture.makeSession(fixture.home.path());
    Directory directory(*session);
    // Needs the directory and is declared after it, so it is destroyed first. It is started before
    // the shell runs the tool, so that the request finds a watcher already there.
    VelkAskFileWatcher watcher(directory, &fixture.policyStore, runDirectoryPath());
    watcher.start();
    session->start();
    // The echoed command line shows "[rc=$?]" literally, so "[rc=0]" on the screen can come only
    // from the finished command and proves that the tool succeeded.
    session->terminalView().terminal().send("velk ask --question='Deploy to staging?' --options=yes,no; echo \"[rc=$?]\"\r");
    ASSERT_TRUE(waitUntil([&] { return session->currentExplicitReqId().has_value(); }));
    EXPECT_EQ(session->attentionSignal()->question, u"Deploy to staging?"_s);
    EXPECT_EQ(session->attentionSignal()->options, (QStringList{u"yes"_s, u"no"_s}));
    session->deliverAnswer(u"yes"_s);
    EXPECT_TRUE(SessionFixture::screenShows(*session, u"yes"_s));
    EXPECT_TRUE(SessionFixture::screenShows(*session, u"[rc=0]"_s));

    // A question the user dismisses ends the tool's wait with an error.
    session->terminalView().terminal().send("clear; velk ask --question='Again?'; echo \"[rc=$?]\"\r");
    ASSERT_TRUE(waitUntil([&] { return session->currentExplicitReqId().has_value(); }));
    session->dismiss();
    EXPECT_TRUE(SessionFixture::screenShows(*session, u"velk: the user dismissed the question"_s));
}

// The session gets its pull request by running gh in its folder, so a small script of that name,
// placed first on PATH, decides the answer. No shell is started here: setting the folder is enough
// to begin the lookup.
TEST(TerminalSession, FindsThePullRequestOfTheFoldersBranchAndRefreshesItOnItsOwn)
{
    SessionFixture fixture;
    // The interval is static and applies to all sessions, so the guard on the next line sets it
    // back to one minute even when an ASSERT ends the test early.
    TerminalSession::setPullRequestRefreshInterval(std::chrono::milliseconds(100));
    const auto restoreInterval = qScopeGuard([] { TerminalSession::setPullRequestRefreshInterval(std::chrono::minutes(1)); });
    const QString repo = fixture.home.filePath(u"work/app"_s);
    QDir().mkpath(repo + u"/src"_s);
    const auto git = [&](const QStringList& arguments) {
        return QProcess::execute(u"git"_s, QStringList{u"-C"_s, repo} + arguments);
    };
    ASSERT_EQ(git({u"init"_s, u"-q"_s}), 0);
    // Creating the branch works before the first commit, so the repository can stay empty.
    ASSERT_EQ(git({u"checkout"_s, u"-q"_s, u"-b"_s, u"feature/pr"_s}), 0);
    ASSERT_EQ(git({u"remote"_s, u"add"_s, u"origin"_s, u"git@github.com:me/app.git"_s}), 0);

    const QString tools = fixture.home.filePath(u"tools"_s);
    QDir().mkpath(tools);
    QFile gh(tools + u"/gh"_s);
    ASSERT_TRUE(gh.open(QIODevice::WriteOnly));
    // The number comes from a file, so the test can change what the branch's pull request is.
    const QString number = fixture.home.filePath(u"number"_s);
    // Reports failure as false instead of asserting, since an ASSERT inside a lambda that returns
    // a value does not compile.
    const auto setNumber = [&](const QByteArray& value) {
        QFile file(number);
        return file.open(QIODevice::WriteOnly) && file.write(value) == value.size();
    };
    ASSERT_TRUE(setNumber("42"));
    // The script closes its single quotes around $n so that the shell expands it: with 42 in the
    // file the output starts with {"number":42. The file is read anew on every call, so changing
    // it changes the next answer.
    gh.write("#!/bin/sh\nn=$(cat '" + number.toLocal8Bit() +
             "')\necho '{\"number\":'$n',\"url\":\"https://github.com/me/app/pull/42\",\"title\":\"Add it\","
             "\"state\":\"OPEN\"}'\n");
    gh.close();
    // Without the execute permission the script would be passed over in the search along PATH.
    gh.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray savedPath = qgetenv("PATH");
    // Set before the session is created, so its first lookup already finds the script; the old
    // PATH stays behind it so that git is still found.
    qputenv("PATH", tools.toLocal8Bit() + ":" + savedPath);

    auto session = fixture.makeSession(fixture.home.path());
    session->setWorkingDirectory(repo + u"/src"_s);
    EXPECT_TRUE(waitUntil([&] { return session->repoName() == u"app"_s; }));
    EXPECT_TRUE(waitUntil([&] { return session->pullRequest().has_value(); }));
    ASSERT_TRUE(session->pullRequest().has_value());
    EXPECT_EQ(session->pullRequest()->number, 42);
    EXPECT_EQ(session->pullRequest()->title, u"Add it"_s);
    EXPECT_EQ(session->pullRequest()->host, PullRequestInfo::Host::github);

    // A pull request opened for the branch later shows up with nothing else happening.
    ASSERT_TRUE(setNumber("43"));
    EXPECT_TRUE(waitUntil([&] { return session->pullRequest() && session->pullRequest()->number == 43; }));
    qputenv("PATH", savedPath);
}

// The folder starts outside any repository and becomes one later, while no shell runs in the
// session to report it. Only the session's own timer can notice the change.
TEST(TerminalSession, NoticesARepositoryThatAppearsInItsFolderWithoutAPrompt)
{
    SessionFixture fixture;
    TerminalSession::setPullRequestRefreshInterval(std::chrono::milliseconds(50));
    const auto restoreInterval = qScopeGuard([] { TerminalSession::setPullRequestRefreshInterval(std::chrono::minutes(1)); });
    const QString folder = fixture.home.filePath(u"plain"_s);
    QDir().mkpath(folder);

    const QString tools = fixture.home.filePath(u"tools"_s);
    QDir().mkpath(tools);
    QFile gh(tools + u"/gh"_s);
    ASSERT_TRUE(gh.open(QIODevice::WriteOnly));
    gh.write("#!/bin/sh\necho '{\"number\":7,\"url\":\"https://github.com/me/plain/pull/7\",\"state\":\"OPEN\"}'\n");
    gh.close();
    gh.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", tools.toLocal8Bit() + ":" + savedPath);
    // Declared before the session, so it runs after the session's destruction: PATH stays as set
    // for as long as the session may start a lookup.
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", savedPath); });

    auto session = fixture.makeSession(folder);
    EXPECT_FALSE(session->repoName().has_value());

    // An agent turns the folder into a repository; no prompt reports the folder again, and a folder
    // outside any repository is looked at only on the seldom tick.
    const auto git = [&](const QStringList& arguments) {
        return QProcess::execute(u"git"_s, QStringList{u"-C"_s, folder} + arguments);
    };
    // A tick may fall between these three commands and see a repository without its branch or
    // remote. The wait below allows for that, because a later tick looks again.
    ASSERT_EQ(git({u"init"_s, u"-q"_s}), 0);
    ASSERT_EQ(git({u"checkout"_s, u"-q"_s, u"-b"_s, u"topic"_s}), 0);
    ASSERT_EQ(git({u"remote"_s, u"add"_s, u"origin"_s, u"git@github.com:me/plain.git"_s}), 0);
    EXPECT_TRUE(waitUntil([&] { return session->pullRequest() && session->pullRequest()->number == 7; }));
    EXPECT_EQ(session->repoName(), u"plain"_s);
}

// Modifier keys alone and keys that the view uses for itself send nothing to the program, so they
// must not count as an answer to the question.
TEST(TerminalSession, OnlyKeysThatReachTheProgramCountAsTyping)
{
    SessionFixture fixture;
    auto session = fixture.makeSession(fixture.home.path());
    session->start();
    AttentionSignal signal;
    signal.kind = AttentionKind::yesNo;
    signal.triggerLine = u"Proceed? [y/N]"_s;
    session->raise(signal);
    ASSERT_TRUE(session->needsAttention());

    struct Press {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Press silent[] = {
        {"Ctrl alone, to see links", Qt::Key_Control, Qt::NoModifier},
        {"Shift alone", Qt::Key_Shift, Qt::NoModifier},
        {"Alt alone", Qt::Key_Alt, Qt::NoModifier},
        {"Super alone", Qt::Key_Meta, Qt::NoModifier},
        {"scrolling the history", Qt::Key_PageUp, Qt::ShiftModifier},
    };
    // All presses share the one question raised above, so it has to survive each press in turn;
    // once it is lost, the remaining cases fail as well.
    for (const Press& press : silent) {
        SCOPED_TRACE(press.name);
        QTest::keyClick(&session->terminalView(), press.key, press.modifiers);
        EXPECT_TRUE(session->needsAttention());
    }
    // The counterpart to the loop: an ordinary key on the same view does clear the question, which
    // shows that the key events really arrive.
    QTest::keyClick(&session->terminalView(), Qt::Key_N);
    EXPECT_FALSE(session->needsAttention());
}

// A question is not raised within a few seconds of typing, but it must not be lost either: since
// the screen does not change again, the session has to look once more by itself.
TEST(TerminalSession, APromptPrintedWhileTypingIsFoundOnceTheTypingWindowEnds)
{
    SessionFixture fixture;
    ManualClock clock;
    auto session = fixture.makeSession(fixture.home.path());
    session->start();
    // Opens the typing window. The clock stands still until it is advanced, so the window cannot
    // run out while the shell is printing.
    QTest::keyClick(&session->terminalView(), Qt::Key_Space);
    session->terminalView().terminal().send("printf 'Continue? [y/%s] ' N\r");
    ASSERT_TRUE(SessionFixture::screenShows(*session, u"Continue? [y/N]"_s));
    EXPECT_FALSE(session->needsAttention());
    // The screen stays as it is; the check made when the 4 s are over finds the prompt.
    clock.advance(TerminalSession::userInputSuppressionWindow + 0.5);
    ASSERT_TRUE(waitUntil([&] { return session->needsAttention(); }));
    EXPECT_EQ(session->attentionSignal()->kind, AttentionKind::yesNo);
}

// The tool can go away while its question is open. The session has to notice that without any file
// or key telling it, and become free for the next question.
TEST(TerminalSession, ACancelledAgentQuestionStopsHoldingTheTerminal)
{
    SessionFixture fixture;
    auto session = fixture.makeSession(fixture.home.path());
    Directory directory(*session);
    VelkAskFileWatcher watcher(directory, &fixture.policyStore, runDirectoryPath());
    watcher.start();
    session->start();
    session->terminalView().terminal().send("velk ask --question='Deploy to staging?'; echo \"[rc=$?]\"\r");
    ASSERT_TRUE(waitUntil([&] { return session->currentExplicitReqId().has_value(); }));
    // Copied now because the session forgets the id once the question is dropped, and the file
    // names checked at the end are built from it.
    const QString id = *session->currentExplicitReqId();

    // Ctrl+C ends the tool: nobody waits for the answer any more, and nothing is written for it.
    session->terminalView().terminal().send("\x03");
    ASSERT_TRUE(waitUntil([&] { return !session->currentExplicitReqId() && !session->needsAttention(); }))
        << session->terminalView().visibleLines().join(u'\n').toStdString();
    EXPECT_EQ(session->status(), SessionStatus::running());
    const RunFolder run(runDirectoryPath());
    EXPECT_FALSE(QFile::exists(run.filePath(id, u".error")));
    EXPECT_FALSE(QFile::exists(run.filePath(id, u".answer")));
}

// The question ends by the clock alone: it stays unanswered, and the process named in its id is
// kept running.
TEST(TerminalSession, AnAgentQuestionIsDroppedWhenTheToolsTimeLimitHasPassed)
{
    SessionFixture fixture;
    ManualClock clock;
    auto session = fixture.makeSession(fixture.home.path());
    QProcess asker;
    asker.start(u"/usr/bin/sleep"_s, {u"1000"_s});
    ASSERT_TRUE(asker.waitForStarted());
    VelkAskRequest request;
    // The id carries the asking process's number, for example req-4321-1-2-3 for process 4321.
    // Using a live process rules out that the question is dropped because its asker has gone.
    request.id = u"req-%1-1-2-3"_s.arg(asker.processId());
    request.question = u"Still there?"_s;
    session->raiseExplicit(request);
    ASSERT_EQ(session->currentExplicitReqId(), request.id);

    clock.advance(TerminalSession::agentQuestionTimeLimit + 1);
    EXPECT_TRUE(waitUntil([&] { return !session->currentExplicitReqId() && !session->needsAttention(); }));
    // Ends the process and waits for it, so that the QProcess is not destroyed while its program
    // still runs.
    asker.kill();
    asker.waitForFinished();
}

// Passing the time to sidebarBucket makes waiting unnecessary: the test asks where the session
// would stand a given number of milliseconds after its last change.
TEST(TerminalSession, AScreenQuietForMoreThanFiveMinutesIsIdle)
{
    SessionFixture fixture;
    ManualClock clock;
    auto session = fixture.makeSession(fixture.home.path());
    session->start();
    ASSERT_TRUE(waitUntil([&] { return session->lastContentChangeAt().isValid(); }));
    const QDateTime changed = session->lastContentChangeAt();
    // The limit is exclusive and counted in milliseconds: at exactly 300 000 ms the session is
    // still in bucket 1, one millisecond later it is in bucket 3. Rounding to whole seconds would
    // place 300 001 wrongly.
    const std::pair<qint64, int> cases[] = {{299'999, 1}, {300'000, 1}, {300'001, 3}, {300'500, 3}};
    for (const auto& [quietMs, bucket] : cases)
        EXPECT_EQ(session->sidebarBucket(changed.addMSecs(quietMs)), bucket) << quietMs;
}

// The fake gh is steered through files, which fixes the order of events: "hold" keeps an answer
// back, while "started" and "answered" tell the test how far a lookup has come.
TEST(TerminalSession, OnlyTheNewestPullRequestLookupWritesAndNoneOutlivesTheSession)
{
    SessionFixture fixture;
    const auto makeRepo = [&](const QString& name) {
        const QString repo = fixture.home.filePath(name);
        QDir().mkpath(repo);
        const auto git = [&](const QStringList& arguments) {
            return QProcess::execute(u"git"_s, QStringList{u"-C"_s, repo} + arguments);
        };
        // EXPECT is used because the lambda returns a value, and a failing ASSERT would need a
        // plain return.
        EXPECT_EQ(git({u"init"_s, u"-q"_s}), 0);
        EXPECT_EQ(git({u"checkout"_s, u"-q"_s, u"-b"_s, u"feature/pr"_s}), 0);
        EXPECT_EQ(git({u"remote"_s, u"add"_s, u"origin"_s, u"git@github.com:me/"_s + name + u".git"_s}), 0);
        return repo;
    };
    const QString slow = makeRepo(u"slow"_s);
    const QString fast = makeRepo(u"fast"_s);

    // gh answers pull request 1 in "slow" and 2 in "fast", each held back while a hold file exists.
    const QString tools = fixture.home.filePath(u"tools"_s);
    QDir().mkpath(tools);
    QFile gh(tools + u"/gh"_s);
    ASSERT_TRUE(gh.open(QIODevice::WriteOnly));
    // The script tells the repositories apart by the name of its current directory, so it relies
    // on being run inside the session's folder. In the n= line the assignment n=1 succeeds, so n=2
    // is reached only when the name is not "slow".
    gh.write("#!/bin/sh\n"
             "dir=$(dirname \"$0\"); name=$(basename \"$(pwd -P)\")\n"
             "touch \"$dir/started-$name\"\n"
             "while [ -e \"$dir/hold-$name\" ]; do sleep 0.02; done\n"
             "[ \"$name\" = slow ] && n=1 || n=2\n"
             "echo \"{\\\"number\\\":$n,\\\"url\\\":\\\"https://github.com/me/$name/pull/$n\\\",\\\"state\\\":\\\"OPEN\\\"}\"\n"
             "touch \"$dir/answered-$name\"\n");
    gh.close();
    gh.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", tools.toLocal8Bit() + ":" + savedPath);
    // The declared return type turns the concatenation into a real QString; with string builders
    // enabled the bare expression could hold references to temporaries.
    const auto marker = [&](const QString& name) -> QString { return tools + u'/' + name; };
    // Opening for writing creates the empty file, and the temporary QFile closes it again at once.
    // Its existence is all the script looks at.
    const auto hold = [&](const QString& name) { QFile(marker(u"hold-"_s + name)).open(QIODevice::WriteOnly); };

    hold(u"slow"_s);
    auto session = fixture.makeSession(slow);
    // Makes sure the slow lookup is really under way before the folder changes; otherwise it might
    // never start and there would be no late answer to ignore.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(marker(u"started-slow"_s)); }));
    session->setWorkingDirectory(fast);
    ASSERT_TRUE(waitUntil([&] { return session->pullRequest() && session->pullRequest()->number == 2; }));
    // The older lookup answers last and is ignored.
    QFile::remove(marker(u"hold-slow"_s));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(marker(u"answered-slow"_s)); }));
    // The marker shows that the script has printed its answer, not that the session has read it,
    // so the event loop gets time to deliver it before the check.
    QTest::qWait(200);
    EXPECT_EQ(session->pullRequest()->number, 2);

    // A session closed while its lookup runs is never reached by the answer.
    hold(u"fast"_s);
    // Both markers are left from the earlier lookup in "fast". They have to go, or the waits below
    // would be satisfied by the old run.
    QFile::remove(marker(u"started-fast"_s));
    QFile::remove(marker(u"answered-fast"_s));
    // Asked anew, as the minute's tick asks: the answer just given would stand for a pointer over the tab.
    session->refreshRepoName();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(marker(u"started-fast"_s)); }));
    // Destroys the session while its lookup is held in the script; the answer then arrives with
    // nobody left to take it.
    session.reset();
    QFile::remove(marker(u"hold-fast"_s));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(marker(u"answered-fast"_s)); }));
    // Runs the event loop after the script has finished, so that a late answer still aimed at the
    // destroyed session would be delivered during the test.
    QTest::qWait(200);
    qputenv("PATH", savedPath);
}

// Muting is stored as an override in the policy store and written to the terminal's mode file.
// Resuming removes the override instead of storing an "on", so the user's general setting decides
// again.
TEST(TerminalSession, MutingDismissesAndSilencesTheTerminalUntilResumed)
{
    SessionFixture fixture;
    ManualClock clock;
    auto session = fixture.makeSession(fixture.home.path());
    // Returns whether the session needs attention after the attempt, which tells a refused raise
    // from an accepted one as long as nothing was pending before.
    const auto raiseOn = [&](const QString& line) {
        AttentionSignal signal;
        signal.kind = AttentionKind::yesNo;
        signal.triggerLine = line;
        session->raise(signal);
        return session->needsAttention();
    };
    ASSERT_TRUE(raiseOn(u"First? [y/N]"_s));

    session->setMonitoring(false);
    EXPECT_FALSE(session->needsAttention());
    EXPECT_EQ(fixture.policyStore.policy(session->id()), (sync::MonitoringPolicy{sync::MonitoringMode::off, false, false}));
    EXPECT_TRUE(readFile(fixture.policyStore.modeFilePath(session->id())).contains(u"\"off\""_s));
    // Takes the throttle out of the picture: 10 s is enough, because the same line is raised
    // further down without another advance. The refusal that follows is thus due to the muting.
    clock.advance(10);
    EXPECT_FALSE(raiseOn(u"Second? [y/N]"_s));

    session->setMonitoring(true);
    EXPECT_FALSE(fixture.policyStore.overrides().contains(session->id()));
    EXPECT_TRUE(readFile(fixture.policyStore.modeFilePath(session->id())).contains(u"\"handleQuestions\""_s));
    // The refused attempt left no trace: the line counts as new and is raised the first time it is
    // allowed.
    EXPECT_TRUE(raiseOn(u"Second? [y/N]"_s));

    // Resuming only drops the terminal's own setting: a user-wide "off" still holds.
    session->dismiss();
    fixture.policyStore.setUserDefault({sync::MonitoringMode::off, false, false});
    // Muting and resuming under a user-wide "off" must end in silence, since resuming falls back
    // to that setting.
    session->setMonitoring(false);
    session->setMonitoring(true);
    clock.advance(10);
    EXPECT_FALSE(raiseOn(u"Third? [y/N]"_s));
    fixture.policyStore.setUserDefault(sync::MonitoringPolicy::defaultPolicy);
}

TEST(TerminalSession, RaisesAreThrottledAndTheSameLineIsRaisedOnce)
{
    SessionFixture fixture;
    ManualClock clock;
    auto session = fixture.makeSession(fixture.home.path());
    const auto signalOn = [](AttentionKind kind, const QString& line) {
        AttentionSignal signal;
        signal.kind = kind;
        signal.triggerLine = line;
        return signal;
    };
    const AttentionSignal first = signalOn(AttentionKind::yesNo, u"Keep? [y/N]"_s);
    const AttentionSignal second = signalOn(AttentionKind::yesNo, u"Delete? [y/N]"_s);
    const AttentionSignal sameLineOtherKind = signalOn(AttentionKind::generalInput, u"Delete? [y/N]"_s);

    session->raise(first);
    clock.advance(TerminalSession::raiseThrottle - 0.5);
    session->raise(second);
    EXPECT_EQ(session->attentionSignal()->triggerLine, first.triggerLine);
    clock.advance(1);
    session->raise(first);
    EXPECT_EQ(fixture.notifications.count, 1);
    // Goes through directly after the ignored repeat of first, so an ignored raise does not start
    // the throttle again; nor did the refusal of second half a second before the limit.
    session->raise(second);
    EXPECT_EQ(session->attentionSignal()->triggerLine, second.triggerLine);
    clock.advance(TerminalSession::raiseThrottle + 0.5);
    session->raise(second);
    EXPECT_EQ(fixture.notifications.count, 2);
    session->raise(sameLineOtherKind);
    EXPECT_EQ(session->attentionSignal()->kind, AttentionKind::generalInput);
    EXPECT_EQ(fixture.notifications.count, 3);
}

// Being looked at takes both an active application and this session being in front. The test makes
// the application active for real and then changes only which session is in front.
TEST(TerminalSession, NoRaiseForTheTerminalTheUserIsLookingAt)
{
    SessionFixture fixture;
    auto looked = fixture.makeSession(fixture.home.path());
    auto elsewhere = fixture.makeSession(fixture.home.path());
    VelkTerminalView& view = looked->terminalView();
    view.show();
    view.activateWindow();
    // Activation is up to the window system and takes time, so the test waits for it and stops
    // here if it never happens.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    FrontSession::setActiveSession(looked.get());

    AttentionSignal signal;
    signal.kind = AttentionKind::yesNo;
    signal.triggerLine = u"Proceed? [y/N]"_s;
    looked->raise(signal);
    EXPECT_FALSE(looked->needsAttention());
    elsewhere->raise(signal);
    EXPECT_TRUE(elsewhere->needsAttention());

    // Another tab in front: the user no longer sees this one.
    FrontSession::setActiveSession(elsewhere.get());
    // The identical signal was refused a moment ago and is accepted now, so the refusal counted
    // neither as a raise for the throttle nor as a repeat.
    looked->raise(signal);
    EXPECT_TRUE(looked->needsAttention());
    FrontSession::setActiveSession(nullptr);
}

// When no rule matches and no model is available, a prompt left at the end of the output is still
// found, and its source says that the heuristic found it.
TEST(TerminalSession, WithoutALanguageModelTheTrailingPromptHeuristicDecides)
{
    SessionFixture fixture;
    ASSERT_FALSE(fixture.localLLM.isChosenBackendAvailable());
    auto session = fixture.makeSession(fixture.home.path());
    session->start();
    session->terminalView().terminal().send("read -r -p 'Name of the new branch: ' name\r");
    ASSERT_TRUE(waitUntil([&] { return session->needsAttention(); }));
    EXPECT_EQ(session->attentionSignal()->source, AttentionSignal::Source::heuristic);
}

// Each case gives a session one reason not to ask the model, then shows it the same prompt. A last
// session without such a reason proves that the check does run, and its single call is the only
// one the backend may count.
TEST(TerminalSession, TheDeferredCheckHoldsBack)
{
    SessionFixture fixture;
    ManualClock clock;
    auto backend = std::make_shared<ScriptedBackend>();
    fixture.factory->backend = backend;
    fixture.preference.useOllama(u"llama3"_s);
    fixture.localLLM.configure();
    // Output that no rule matches, on a cleared screen unlike any dismissed one: only the deferred
    // check could raise it.
    const QByteArray prompt = "clear; printf 'one\\ntwo\\nthree\\nbranch> '\r";

    // prepare runs after the session has started and before the prompt is printed, so its
    // condition already holds when the check comes due.
    struct Case {
        const char* name;
        std::function<void(TerminalSession&)> prepare;
    };
    const Case cases[] = {
        {"within 90 s of a dismissal",
         [](TerminalSession& session) {
             // The clock is never advanced in this test, so neither the 90 s after this dismissal
             // nor the 4 s of the typing case can run out.
             session.raiseNotifyOnly(u"ping"_s);
             session.dismiss();
         }},
        {"while the user typed within 4 s",
         [](TerminalSession& session) { QTest::keyClick(&session.terminalView(), Qt::Key_Space); }},
        {"in a background tab", [](TerminalSession& session) { session.setPin(SessionPin::background); }},
        {"with the language model off for the terminal",
         [&](TerminalSession& session) {
             fixture.policyStore.setOverride(session.id(), {sync::MonitoringMode::handleQuestions, false, true});
         }},
        {"while an agent question is pending",
         [](TerminalSession& session) {
             VelkAskRequest request;
             request.id = u"pending"_s;
             request.question = u"Which one?"_s;
             session.raiseExplicit(request);
         }},
    };
    // Keeps the sessions alive until the end, because a destroyed session could not make its check
    // and its silence would prove nothing. Holding pointers also keeps the references valid while
    // the vector grows.
    std::vector<std::unique_ptr<TerminalSession>> held;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        held.push_back(fixture.makeSession(fixture.home.path()));
        TerminalSession& session = *held.back();
        session.start();
        c.prepare(session);
        session.terminalView().terminal().send(prompt);
        ASSERT_TRUE(SessionFixture::screenShows(session, u"branch>"_s));
    }
    // Checks run in the order they were scheduled: once this one has asked the model, the others
    // would have too.
    auto control = fixture.makeSession(fixture.home.path());
    control->start();
    control->terminalView().terminal().send(prompt);
    ASSERT_TRUE(waitUntil([&] { return control->needsAttention(); }));
    EXPECT_EQ(backend->detectCalls, 1);
    for (std::size_t i = 0; i < held.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Attention as such is allowed, since the pending agent question raises it; what may not
        // appear is a signal that came from the model.
        EXPECT_TRUE(!held[i]->needsAttention() || held[i]->attentionSignal()->source != AttentionSignal::Source::llm);
    }
}

// The model is kept busy with the first screen by a closed gate, so an answer can be given while
// its reply is outstanding. That reply then has to be discarded, and the next prompt has to be
// checked normally.
TEST(TerminalSession, AnAnswerDropsTheChecksOfItsScreenButDoesNotPauseTheNextOnes)
{
    SessionFixture fixture;
    auto backend = std::make_shared<ScriptedBackend>();
    backend->gate.setSingleShot(true);
    // An hour serves as "until the test says so": the first reply waits on this timer until it is
    // restarted below.
    backend->gate.start(std::chrono::hours(1));
    fixture.factory->backend = backend;
    fixture.preference.useOllama(u"llama3"_s);
    fixture.localLLM.configure();
    auto session = fixture.makeSession(fixture.home.path());
    session->start();
    session->terminalView().terminal().send("clear; printf 'one\\ntwo\\nthree\\nbranch> '\r");
    // The call is counted before the wait on the gate, so this is the point at which the model has
    // the screen and has not replied.
    ASSERT_TRUE(waitUntil([&] { return backend->detectCalls == 1; }));

    // The question is answered while the model still reads the screen it was asked on.
    AttentionSignal shown;
    shown.kind = AttentionKind::generalInput;
    shown.triggerLine = u"Name of the branch?"_s;
    // Raised by hand, because the model that would raise it is still being held.
    session->raise(shown);
    ASSERT_TRUE(session->needsAttention());
    session->deliverAnswer(u"main"_s);
    // Restarts the same timer with no delay, so it fires on the next turn of the event loop and
    // the held reply comes back. As a single shot it stays inactive afterwards, and later replies
    // are not held.
    backend->gate.start(0);
    ASSERT_TRUE(waitUntil([&] { return !backend->gate.isActive(); }));
    EXPECT_FALSE(session->needsAttention());

    // The next question of the program is looked at as usual, with no pause after the answer.
    session->terminalView().terminal().send("clear; printf 'four\\nfive\\nsix\\nbranch> '\r");
    ASSERT_TRUE(waitUntil([&] { return session->needsAttention(); }));
    // At least two and not exactly two: the test requires that the new screen was checked, and
    // leaves open how many checks it took.
    EXPECT_GE(backend->detectCalls, 2);
    EXPECT_EQ(session->attentionSignal()->source, AttentionSignal::Source::llm);
}
