/*
 * Runs the installed tool as a real process and checks its request files, output and exit codes. A
 * test starts the tool through the runner, takes the request file it leaves in the run folder, and
 * either writes an answer or error file back or ends the process. Both sides meet only in that
 * folder and share the session id set by the fixture. Request files have to be removed as they are
 * read, because takeRequest expects exactly one and several tests end by checking that the folder
 * is empty.
 */
#include "AgentTestHome.h"
#include "VelkToolRunner.h"

#include <Velk/AgentChannel/AgentIntegrationInstaller.h>
#include <support/WaitUntil.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// The tool is a shell script that starts Python: on a loaded machine its effects take far longer
// than the default bound.
constexpr std::chrono::seconds toolTimeout{60};

// Compared byte for byte with what the tool prints to standard error, including spacing and the
// final newline, so a change to the tool's help text has to be repeated here.
const char* const usageText = R"(usage:
  velk ask --question="..." [--kind=...] [--options=A,B] [--program=...] [--urgency=...]
  velk notify [--message="..."] [--urgency=normal|high] [--program=...]
  velk mode                         # print current monitoring state as JSON
  velk mode --watch                 # print current state, then a JSON line on each change
  velk handle-explicitly            # set this terminal: handle-questions mode, LLM off, CLI on
  velk stop-monitoring              # set this terminal: monitoring off
  velk resume                       # revert this terminal to user-pref default
  velk pin <active|idle|background|auto>    # override sidebar bucket for this tab
  velk browse <url>                 # open pane and navigate
  velk browse                       # print current URL
  velk browse --close
  velk browse --reload | --back | --forward
  velk browse --title
  velk browse --text
  velk browse --screenshot [<path>] # PNG; without a path, base64 to stdout
  velk browse --eval '<js>'
  velk browse --wait-for '<css-selector>'   # combine with --text/--screenshot
  velk browse --fresh <url>         # open in a non-persistent data store
  velk md <path>                    # open pane and watch <path>
  velk md                           # print current path
  velk md --close
  velk md --reveal                  # reveal current file in file manager
  velk diagram <path>               # open pane and draw the diagram file, following changes
  velk diagram --dsl '<text>'       # open pane and draw diagram text
  velk diagram                      # print what the pane shows: the path, or (inline)
  velk diagram --close

deprecated aliases (kept one release):
  velk link    → handle-explicitly
  velk unlink  → resume
)";

// Set as the terminal's session, substituted for "S" in the expected JSON, and used as the base
// name of the mode file.
const QString sessionId = u"0F8B7C3E-1D2A-4B5C-9E6F-7A8B9C0D1E2F"_s;
// The tool prints this both outside a session and inside one that has no mode file.
const QByteArray defaultMode = R"({"mode":"handleQuestions","llm":true,"cli":true,"source":"default"})";

// The tool as installed, run against a run folder in which nothing answers: the test plays the
// application side by reading requests and writing replies itself.
class VelkToolTest : public ::testing::Test {
protected:
    // home is declared before runner, so it already exists when the tool is installed to obtain
    // the runner's path.
    VelkToolTest()
        : runner(AgentIntegrationInstaller::installCommandLineTool() + u"/velk"_s)
    {
        runner.setSession(sessionId, home.runDir());
    }

    // id is the file name without its ".request" ending, and json holds the bytes as the tool
    // wrote them, so that spacing can be compared too.
    struct Request {
        QString id;
        QByteArray json;
    };
    // Waits for the one request file the tool writes, and removes it as the watcher would.
    Request takeRequest()
    {
        QDir folder(home.runDir());
        EXPECT_TRUE(test::waitUntil([&] { return !folder.entryList({u"*.request"_s}, QDir::Files).isEmpty(); }, toolTimeout));
        const QStringList names = folder.entryList({u"*.request"_s}, QDir::Files);
        // After a timeout there is no file, and a leftover from an earlier step would make two.
        // Either way an empty request is returned, and the comparisons in the calling test fail.
        if (names.size() != 1)
            return {};
        const QString path = folder.filePath(names.first());
        // Eight is the length of ".request", so "req-1-x.request" gives the id "req-1-x".
        Request request{names.first().chopped(8), test::AgentTestHome::read(path)};
        QFile::remove(path);
        return request;
    }
    // For commands that wait for a reply. The request is all that matters here, so the process is
    // killed once its file has been taken, and finish then waits until it has really ended.
    Request requestOf(const QStringList& arguments, const QString& workingDirectory = {})
    {
        auto process = runner.start(arguments, workingDirectory);
        Request request = takeRequest();
        process->kill();
        test::VelkToolRunner::finish(*process);
        return request;
    }
    // As Velk writes replies: whole, by a rename, so that the waiting tool never reads one half written.
    static bool writeReply(const QString& path, const QByteArray& content)
    {
        QSaveFile file(path);
        // The steps stop at the first failure. Without commit the target file is not created, and
        // QSaveFile discards its temporary one.
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
    }
    // The error goes first and the answer follows even when it is empty, because the answer is
    // what ends the tool's wait; in the other order the tool could leave before the error exists.
    // A failed ASSERT_TRUE returns from this helper but not from the test that called it.
    void reply(const QString& id, const QByteArray& answer, std::optional<QByteArray> error = std::nullopt)
    {
        if (error) {
            ASSERT_TRUE(writeReply(home.runDir() + u'/' + id + u".error"_s, *error));
        }
        ASSERT_TRUE(writeReply(home.runDir() + u'/' + id + u".answer"_s, answer));
    }
    // Names that begin with a dot are not listed, since the filter does not ask for hidden files.
    QStringList leftInRunFolder() const { return QDir(home.runDir()).entryList(QDir::Files); }

    test::AgentTestHome home;
    test::VelkToolRunner runner;
};

// The session id as the tests' expected JSON writes it ("S").
QByteArray withSession(QByteArray json)
{
    // The quotes are part of the pattern, so a capital S inside a longer text stays as it is.
    return json.replace(QByteArray("\"S\""), QByteArray("\"" + sessionId.toUtf8() + "\""));
}

TEST_F(VelkToolTest, WritesPostureAndPinRequestsWithoutWaiting)
{
    // Each tail is the rest of the object after the id, including the closing brace. The pairs
    // also fix the aliases: link writes what handle-explicitly writes, and unlink what resume
    // writes. An extra word after handle-explicitly is ignored, and the pin word "active" is
    // stored as "foreground".
    const std::pair<QStringList, QByteArray> cases[] = {
        {{u"pin"_s, u"active"_s}, R"("op":"setPin","session":"S","pin":"foreground"})"},
        {{u"pin"_s, u"background"_s}, R"("op":"setPin","session":"S","pin":"background"})"},
        {{u"handle-explicitly"_s, u"extra"_s},
         R"("op": "setMode", "session": "S", "mode": "handleQuestions", "llm": "off", "cli": "on"})"},
        {{u"link"_s}, R"("op": "setMode", "session": "S", "mode": "handleQuestions", "llm": "off", "cli": "on"})"},
        {{u"stop-monitoring"_s}, R"("op": "setMode", "session": "S", "mode": "off"})"},
        {{u"resume"_s}, R"("op": "setMode", "session": "S", "mode": "default"})"},
        {{u"unlink"_s}, R"("op": "setMode", "session": "S", "mode": "default"})"},
    };
    const QRegularExpression idPattern(u"^req-[0-9]+-[0-9]+-[0-9]+-[0-9]+$"_s);
    for (const auto& [arguments, tail] : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        // run returns without anyone replying, which shows that these commands do not wait. Their
        // request file is still there to be taken afterwards.
        const auto result = runner.run(arguments);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");
        const Request request = takeRequest();
        EXPECT_TRUE(idPattern.match(request.id).hasMatch()) << request.id.toStdString();
        // Pin requests are written without spaces and the others with a space after colons and
        // commas. The tail shows which form applies, and the head has to match it because whole
        // texts are compared.
        const bool compact = tail.startsWith("\"op\":\"");
        const QByteArray head = compact ? QByteArray("{\"v\":1,\"id\":\"" + request.id.toUtf8() + "\",")
                                        : QByteArray("{\"v\": 1, \"id\": \"" + request.id.toUtf8() + "\", ");
        const QByteArray expected = withSession(head + tail);
        EXPECT_EQ(request.json, expected);
    }
    EXPECT_EQ(leftInRunFolder(), QStringList());
}

TEST_F(VelkToolTest, WritesQuestionNotificationAndPaneRequests)
{
    QTemporaryDir cwd;
    // The tool is expected to report the resolved path, which differs from the given one where the
    // temporary folder is reached through a symbolic link.
    const QByteArray cwdPath = QDir(cwd.path()).canonicalPath().toUtf8();
    // Empty options are dropped, so "Yes,,No" becomes two entries. Of two fields or two URLs the
    // later one counts: --title --text asks for "text". The screenshot's path does not appear in
    // the request, because the tool itself saves the picture. A relative path is joined to the
    // working folder, shown as CWD, while an absolute one stays as given. The accented letter is
    // passed as a real character and expected back as a JSON escape.
    const std::pair<QStringList, QByteArray> cases[] = {
        {{u"ask"_s, u"--question=Proceed?"_s, u"--options=Yes,,No"_s, u"--kind=yesno"_s, u"--program=claude-code"_s,
          u"--urgency=high"_s},
         R"("op": "ask", "session": "S", "kind": "yesno", "question": "Proceed?", "program": "claude-code", "urgency": "high", "options": ["Yes", "No"])"},
        {{u"ask"_s, u"--question=Caf\u00e9 = \"ok\"; $(touch x) a=b"_s},
         R"("op": "ask", "session": "S", "kind": "generalInput", "question": "Caf\u00e9 = \"ok\"; $(touch x) a=b", "program": "", "urgency": "normal", "options": [])"},
        {{u"notify"_s, u"--message=Build done"_s, u"--urgency=high"_s},
         R"("op": "notify", "session": "S", "kind": "notify", "question": "Build done", "program": "", "urgency": "high", "options": [])"},
        {{u"browse"_s, u"--screenshot"_s, u"shot.png"_s, u"http://127.0.0.1:3000/"_s},
         R"("op": "browse.read", "session": "S", "kind": "generalInput", "question": "", "program": "", "urgency": "normal", "options": [], "url": "http://127.0.0.1:3000/", "field": "screenshot", "fresh": false)"},
        {{u"browse"_s, u"--title"_s, u"http://127.0.0.1:3000/"_s},
         R"("op": "browse.read", "session": "S", "kind": "generalInput", "question": "", "program": "", "urgency": "normal", "options": [], "url": "http://127.0.0.1:3000/", "field": "title", "fresh": false)"},
        {{u"browse"_s, u"--title"_s, u"--text"_s},
         R"("op": "browse.read", "session": "S", "kind": "generalInput", "question": "", "program": "", "urgency": "normal", "options": [], "field": "text", "fresh": false)"},
        {{u"browse"_s},
         R"("op": "browse.read", "session": "S", "kind": "generalInput", "question": "", "program": "", "urgency": "normal", "options": [], "field": "url", "fresh": false)"},
        {{u"browse"_s, u"--eval"_s, u"document.title"_s, u"--wait-for=#app"_s},
         R"("op": "browse.eval", "session": "S", "kind": "generalInput", "question": "", "program": "", "urgency": "normal", "options": [], "js": "document.title", "selector": "#app", "fresh": false)"},
        {{u"browse"_s, u"--fresh"_s, u"http://a.test/"_s, u"http://b.test/"_s},
         R"("op": "browse.open", "session": "S", "kind": "generalInput", "question": "", "program": "", "urgency": "normal", "options": [], "url": "http://b.test/", "fresh": true)"},
        {{u"browse"_s, u"--back"_s},
         R"("op": "browse.back", "session": "S", "kind": "generalInput", "question": "", "program": "", "urgency": "normal", "options": [], "fresh": false)"},
        {{u"md"_s, u"notes.md"_s},
         R"("op": "md.open", "session": "S", "kind": "generalInput", "question": "", "program": "", "urgency": "normal", "options": [], "path": "CWD/notes.md")"},
        {{u"md"_s, u"/abs/a.md"_s, u"--reveal"_s},
         R"("op": "md.reveal", "session": "S", "kind": "generalInput", "question": "", "program": "", "urgency": "normal", "options": [], "path": "/abs/a.md")"},
        {{u"md"_s},
         R"("op": "md.read", "session": "S", "kind": "generalInput", "question": "", "program": "", "urgency": "normal", "options": [])"},
        {{u"diagram"_s, u"--dsl"_s, u"graph TD\n  A-->\"B $(touch x)\""_s},
         R"("op": "diagram.open", "session": "S", "kind": "generalInput", "question": "", "program": "", "urgency": "normal", "options": [], "dsl": "graph TD\n  A-->\"B $(touch x)\"")"},
        {{u"diagram"_s, u"--dsl=graph LR; X-->Y"_s},
         R"("op": "diagram.open", "session": "S", "kind": "generalInput", "question": "", "program": "", "urgency": "normal", "options": [], "dsl": "graph LR; X-->Y")"},
        {{u"diagram"_s, u"flows/login.mmd"_s},
         R"("op": "diagram.open-file", "session": "S", "kind": "generalInput", "question": "", "program": "", "urgency": "normal", "options": [], "path": "CWD/flows/login.mmd")"},
        {{u"diagram"_s},
         R"("op": "diagram.read", "session": "S", "kind": "generalInput", "question": "", "program": "", "urgency": "normal", "options": [])"},
        {{u"diagram"_s, u"--close"_s},
         R"("op": "diagram.close", "session": "S", "kind": "generalInput", "question": "", "program": "", "urgency": "normal", "options": [])"},
    };
    for (const auto& [arguments, tail] : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const Request request = requestOf(arguments, cwd.path());
        // Unlike the tails of the previous test, these have no closing brace, so it is added here.
        // The CWD mark is replaced last, over the finished text.
        const QByteArray expected =
            withSession(QByteArray("{\"v\": 1, \"id\": \"" + request.id.toUtf8() + "\", " + tail + "}"))
                .replace("CWD", cwdPath);
        EXPECT_EQ(request.json, expected);
    }
    // Two arguments contain $(touch x). Had a shell run it, a file named x would now be in the
    // tool's working folder.
    EXPECT_FALSE(QFile::exists(cwd.filePath(u"x"_s)));
}

TEST_F(VelkToolTest, PrintsTheUsageAndExitsTwo)
{
    // The second value is the line expected before the usage text. A question has to be joined
    // with an equals sign, so a separate "--question" counts as unknown, and an empty question is
    // treated like a missing one. Options belong to their command: --reveal works for md but not
    // for diagram.
    const std::pair<QStringList, QByteArray> cases[] = {
        {{}, ""},
        {{u"help"_s}, ""},
        {{u"--help"_s}, ""},
        {{u"ask"_s}, ""},
        {{u"ask"_s, u"--question="_s}, ""},
        {{u"ask"_s, u"--question"_s, u"Q"_s}, "unknown arg: --question\n"},
        {{u"notify"_s, u"--loud"_s}, "unknown arg: --loud\n"},
        {{u"browse"_s, u"--zoom"_s}, "unknown arg: --zoom\n"},
        {{u"md"_s, u"--edit"_s}, "unknown arg: --edit\n"},
        {{u"diagram"_s, u"--reveal"_s}, "unknown arg: --reveal\n"},
    };
    for (const auto& [arguments, unknown] : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const auto result = runner.run(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, unknown + usageText);
    }
    // A missing URL after --fresh gets a message of its own, without the usage text.
    const auto fresh = runner.run({u"browse"_s, u"--fresh"_s});
    EXPECT_EQ(fresh.exitCode, 2);
    EXPECT_EQ(fresh.err, "velk: --fresh requires a URL (open/nav only)\n");
    EXPECT_EQ(leftInRunFolder(), QStringList());
}

TEST_F(VelkToolTest, ChecksThePinWordEvenOutsideVelk)
{
    // A missing or unknown pin word is an error both inside and outside a session, although a
    // valid pin command outside one exits with 0.
    for (bool inside : {true, false}) {
        inside ? runner.setSession(sessionId, home.runDir()) : runner.clearSession();
        for (const QStringList& arguments : {QStringList{u"pin"_s, u"on"_s}, QStringList{u"pin"_s}}) {
            const auto result = runner.run(arguments);
            EXPECT_EQ(result.exitCode, 2);
            EXPECT_EQ(result.err, "usage: velk pin active|idle|background|auto\n");
        }
    }
    EXPECT_EQ(leftInRunFolder(), QStringList());
}

TEST_F(VelkToolTest, FallsBackOutsideAVelkTerminal)
{
    runner.clearSession();
    // Outside a session the tool asks on the terminal itself. The prompt goes to standard error,
    // so standard output holds just the answer: the first input line without its newline.
    auto answered = runner.run({u"ask"_s, u"--question=Colour?"_s, u"--options=red,blue"_s}, {}, "blue\nignored\n");
    EXPECT_EQ(answered.exitCode, 0);
    EXPECT_EQ(answered.out, "blue");
    EXPECT_EQ(answered.err, "Colour? [red,blue] ");
    // Input that ends before a newline does not count as an answer: "half" is thrown away and the
    // exit code is 1.
    auto unterminated = runner.run({u"ask"_s, u"--question=Name?"_s}, {}, "half");
    EXPECT_EQ(unterminated.exitCode, 1);
    EXPECT_EQ(unterminated.out, "");
    EXPECT_EQ(unterminated.err, "Name? ");

    // These commands have nothing to act on outside a session, but they succeed in silence so that
    // a script calling them does not fail.
    for (const QString& silent : {u"handle-explicitly"_s, u"resume"_s, u"stop-monitoring"_s, u"link"_s}) {
        const auto result = runner.run({silent});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out + result.err, "");
    }
    EXPECT_EQ(runner.run({u"pin"_s, u"idle"_s}).exitCode, 0);
    // The text has a percent sign and a dash outside ASCII, and both have to come through
    // unchanged. Without a message, notify prints nothing at all.
    const auto notify = runner.run({u"notify"_s, u"--message=Done — 100%"_s});
    EXPECT_EQ(notify.exitCode, 0);
    EXPECT_EQ(notify.err, "[velk notify] Done \xe2\x80\x94 100%\n");
    EXPECT_EQ(runner.run({u"notify"_s}).err, "");
    // A pane has no substitute outside the application, so these commands fail with 2 instead of
    // falling back.
    for (const QString& pane : {u"browse"_s, u"md"_s, u"diagram"_s}) {
        const auto result = runner.run({pane, u"x"_s});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err, "velk: " + pane.toUtf8() + " only works inside a Velk terminal.\n");
    }
    const auto mode = runner.run({u"mode"_s});
    EXPECT_EQ(mode.exitCode, 0);
    EXPECT_EQ(mode.out, defaultMode + "\n");

    // An empty run folder variable counts as outside too.
    runner.environment().insert(u"VELK_SESSION"_s, sessionId);
    runner.environment().insert(u"VELK_RUN_DIR"_s, QString());
    EXPECT_EQ(runner.run({u"ask"_s, u"--question=Q"_s}, {}, "a\n").out, "a");
    EXPECT_EQ(leftInRunFolder(), QStringList());
}

TEST_F(VelkToolTest, PrintsAnswersAndErrorReplies)
{
    {
        auto process = runner.start({u"ask"_s, u"--question=Q"_s});
        const Request request = takeRequest();
        // An answer to ask is cut at its first newline, and that newline is not printed. The next
        // block shows that pane answers are printed whole.
        reply(request.id, "first line\nsecond line\n");
        const auto result = test::VelkToolRunner::finish(*process);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, "first line");
    }
    {
        auto process = runner.start({u"browse"_s, u"--text"_s});
        const Request request = takeRequest();
        reply(request.id, "all\nof\nit");
        EXPECT_EQ(test::VelkToolRunner::finish(*process).out, "all\nof\nit");
    }
    {
        auto process = runner.start({u"md"_s, u"--close"_s});
        const Request request = takeRequest();
        // The error text has no final newline, and none is added. The exit code is 1 although an
        // answer file was written as well.
        reply(request.id, "", "md: no file open \xe2\x80\x94 open one first");
        const auto result = test::VelkToolRunner::finish(*process);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "md: no file open \xe2\x80\x94 open one first");
    }
    {
        QTemporaryDir cwd;
        auto process = runner.start({u"browse"_s, u"--screenshot"_s, u"page.png"_s}, cwd.path());
        const Request request = takeRequest();
        // The length is given because the data contains NUL bytes; without it the array would end
        // after the first eight. It counts 8 + 2 + 6 bytes and the literal's own closing NUL.
        const QByteArray png("\x89PNG\r\n\x1a\n\0\0binary", 17);
        // The picture travels as base64 text. The tool decodes it into page.png in its working
        // folder and prints nothing.
        reply(request.id, png.toBase64());
        const auto result = test::VelkToolRunner::finish(*process);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(test::AgentTestHome::read(cwd.filePath(u"page.png"_s)), png);
    }
    {
        // Velk writes a refusal's error before its empty answer: a tool that left at the error alone
        // would leave the answer, written after it had cleaned up, behind.
        auto process = runner.start({u"notify"_s, u"--message=x"_s});
        const QString error = home.runDir() + u'/' + takeRequest().id + u".error"_s;
        ASSERT_TRUE(writeReply(error, "velk: refused\n"));
        // The wait ends when the tool exits or when the error file disappears. The check after it
        // tells the two apart: the file has to be there still, since no answer came to complete
        // the refusal.
        ASSERT_TRUE(test::waitUntil(
                [&] { return process->state() == QProcess::NotRunning || !QFile::exists(error); }, toolTimeout));
        EXPECT_TRUE(QFile::exists(error));
        EXPECT_EQ(test::VelkToolRunner::finish(*process).exitCode, 0);
        // With no answer, the tool left the error file in place, so the test removes it to keep
        // the folder empty for the final check.
        QFile::remove(error);
    }
    {
        auto process = runner.start({u"notify"_s, u"--message=x"_s});
        const Request request = takeRequest();
        // The two newlines at the end of the error are printed as one.
        reply(request.id, "", "velk: refused\n\n");
        const auto result = test::VelkToolRunner::finish(*process);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "velk: refused\n");
    }
    {
        // A notification nobody refuses within a second counts as delivered.
        const auto result = runner.run({u"notify"_s, u"--message=x"_s});
        EXPECT_EQ(result.exitCode, 0);
        // The tool exits without removing its request, so it is taken here, or the check at the
        // end would find it.
        takeRequest();
    }
    // The tests removed the requests but not the answers, so an empty folder shows that the tool
    // deletes the replies it has read.
    EXPECT_EQ(leftInRunFolder(), QStringList());
}

TEST_F(VelkToolTest, TimesOutWhenNoAnswerComes)
{
    // On a clock ten thousand times fast the tool's ten minutes take 60 ms; a limit that came
    // sooner would end sooner than that.
    runner.setLauncher({u"faketime"_s, u"-f"_s, u"+0 x10000"_s});
    QElapsedTimer elapsed;
    elapsed.start();
    const auto result = runner.run({u"ask"_s, u"--question=Anyone?"_s});
    // 600 seconds divided by 10000 is 60 ms, and 55 leaves a little room for timer error. The
    // measured time includes starting the tool, so just a lower bound can be checked.
    EXPECT_GE(elapsed.elapsed(), 55);
    EXPECT_EQ(result.exitCode, 124);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "velk: timed out waiting for an answer (10 min).\n");
    // The request is still in the folder after the timeout; taking it also checks that it had been
    // written.
    takeRequest();
}

TEST_F(VelkToolTest, ReadsTheModeFile)
{
    // The file carries the session's id, so one run folder can hold the modes of several
    // terminals.
    const QString modeFile = home.runDir() + u'/' + sessionId + u".mode"_s;
    EXPECT_EQ(runner.run({u"mode"_s}).out, defaultMode + "\n");
    ASSERT_TRUE(test::AgentTestHome::write(modeFile, R"({"mode":"off","llm":false,"cli":false,"source":"override"})"));
    // The file's text is printed as it stands with a newline added, and it replaces the default
    // that the same command printed before the file existed.
    EXPECT_EQ(runner.run({u"mode"_s}).out, R"({"mode":"off","llm":false,"cli":false,"source":"override"})"
                                           "\n");
}

} // namespace
} // namespace velk
