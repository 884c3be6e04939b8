/*
 * Checks how a process tree is turned into a server role, a listener age or an agent. One table
 * test feeds made-up process records straight to the evaluation, so ages and order are exact. The
 * other tests start real programs below a fixture shell and scan its process id. Because a program
 * needs time to start and a listener needs time to age, most of them repeat the scan until the
 * wanted result appears or the time runs out.
 */
#include "ProcessTreeFixture.h"

#include <Velk/Sessions/ServerDetector.h>
#include <VelkDetect/PathBaseName.h>

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using velk::ProcInspector;
using velk::ServerDetector;
using velk::detect::AgentKind;
using velk::detect::DetectedServerRole;
using velk::test::ProcessTreeFixture;
using velk::test::patience;
using velk::test::waitUntil;

namespace {

// The 400 ms matter because start times are whole seconds. A record with age 3 s started 3.4 s
// before the scan and reports 3; one with age -2 s started 1.6 s after it and reports -1, which
// rounding down would turn into -2.
const auto scanTime = std::chrono::sys_seconds(std::chrono::seconds(1'700'000'000)) + 400ms;

ProcInspector::ProcessRecord process(const QString& executable, const QStringList& args, std::chrono::seconds age,
                                     std::optional<int> port = std::nullopt)
{
    // Every record gets the same process id and parent id, so in the table only the position in
    // the list can tell which process is nearer the shell.
    return {100, 1, executable, args, std::chrono::floor<std::chrono::seconds>(scanTime) - age, port};
}

ServerDetector::ScanResult waitForScan(ServerDetector& detector, qint32 pid)
{
    QFuture<ServerDetector::ScanResult> future = detector.scan(pid);
    waitUntil([&] { return future.isFinished(); });
    // If the wait above runs out, result() still blocks until the scan has delivered, so the value
    // returned is always a finished one.
    return future.result();
}

// Scans until the result satisfies `done`; every result is handed to `check` on the way.
template <class Done, class Check>
std::optional<ServerDetector::ScanResult> scanUntil(ServerDetector& detector, qint32 pid, Done done, Check check,
                                                    std::chrono::milliseconds timeout = patience)
{
    // Stays empty until the first scan, so the return statement tests it before reading it.
    std::optional<ServerDetector::ScanResult> last;
    waitUntil(
        [&] {
            last = waitForScan(detector, pid);
            // Runs before `done`, so `check` also sees the result that ends the loop and has to
            // accept it.
            check(*last);
            return done(*last);
        },
        timeout);
    // The last result is tested again to tell success from a timeout, so `done` must give the same
    // answer when called twice on one result.
    return last && done(*last) ? last : std::nullopt;
}

} // namespace

TEST(ServerDetectorEvaluate, ClassifiesATree)
{
    struct Case {
        const char* name;
        QList<ProcInspector::ProcessRecord> descendants;
        QString shellExecutable;
        QStringList shellArgs;
        // Written in the order role, age of the youngest unclassified listener, agent. The rows
        // leave the last member empty.
        ServerDetector::ScanResult expected;
    };
    const QString zsh = u"/usr/bin/zsh"_s;
    const QStringList zshArgs{u"-zsh"_s};
    // The rows for one unknown listener sit on both sides of the age limit: at 3 s there is no
    // role and the age is reported, at 6 s the role is set and the age is empty. A program the
    // catalog knows gets its role at 2 s already.
    const Case cases[] = {
        {"catalog rules ignore age",
         {process(u"/opt/node/bin/vite"_s, {u"vite"_s}, 2s, 5173)}, zsh, zshArgs,
         {DetectedServerRole{DetectedServerRole::HttpServer{u"Vite"_s, 5173}}, std::nullopt, std::nullopt, {}}},
        {"a young unknown listener is only reported by age",
         {process(u"/srv/app/server"_s, {u"server"_s}, 3s, 8080)}, zsh, zshArgs,
         {std::nullopt, 3, std::nullopt, {}}},
        {"the same listener at six seconds is a server",
         {process(u"/srv/app/server"_s, {u"server"_s}, 6s, 8080)}, zsh, zshArgs,
         {DetectedServerRole{DetectedServerRole::HttpServer{u"server"_s, 8080}}, std::nullopt, std::nullopt, {}}},
        {"the youngest of two young listeners",
         {process(u"/a/one"_s, {u"one"_s}, 4s, 3000), process(u"/a/two"_s, {u"two"_s}, 1s, 3001)}, zsh, zshArgs,
         {std::nullopt, 1, std::nullopt, {}}},
        {"a start after the scan gives a negative age, truncated toward zero",
         {process(u"/a/one"_s, {u"one"_s}, -2s, 3000)}, zsh, zshArgs, {std::nullopt, -1, std::nullopt, {}}},
        {"a shell that exec'ed an agent",
         {}, u"/home/u/.local/bin/claude"_s, {u"claude"_s}, {std::nullopt, std::nullopt, AgentKind::claudeCode, {}}},
        {"a script agent below the shell",
         {process(u"/usr/bin/node"_s, {u"node"_s, u"/usr/lib/node_modules/.bin/codex"_s}, 30s)}, zsh, zshArgs,
         {std::nullopt, std::nullopt, AgentKind::codex, {}}},
        {"the agent nearer the shell wins",
         {process(u"/usr/bin/bash"_s, {u"bash"_s}, 9s), process(u"/x/opencode"_s, {u"opencode"_s}, 9s),
          process(u"/x/claude"_s, {u"claude"_s}, 9s)},
         zsh, zshArgs, {std::nullopt, std::nullopt, AgentKind::openCode, {}}},
        {"nothing below a plain shell", {}, zsh, zshArgs, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed row does not stop the loop, and the trace above puts the row's name in the
        // message.
        EXPECT_EQ(ServerDetector::evaluate(c.descendants, c.shellExecutable, c.shellArgs, scanTime), c.expected);
    }
}

TEST(ServerDetector, NoChildProcessGivesAnEmptyResultAtOnce)
{
    ServerDetector detector;
    // Zero and negative ids stand for no process. The future must be finished as soon as scan()
    // returns, with no event loop run in between.
    for (qint32 pid : {0, -1, -4242}) {
        QFuture<ServerDetector::ScanResult> future = detector.scan(pid);
        EXPECT_TRUE(future.isFinished());
        EXPECT_EQ(future.result(), ServerDetector::ScanResult{});
    }
}

TEST(ServerDetector, AnUnknownListenerBecomesAServerByAge)
{
    ProcessTreeFixture tree;
    ASSERT_TRUE(tree.start());
    // Port 0 lets the system pick a free port, so parallel runs do not collide. The number is then
    // known only from the line the server prints.
    tree.run(u"/usr/bin/python3 -m http.server --bind 127.0.0.1 0"_s);
    const QRegularExpression serving(u"Serving HTTP on 127\\.0\\.0\\.1 port (\\d+)"_s);
    QRegularExpressionMatch match;
    // The lambda stores each match as it polls, so when the wait succeeds `match` holds the screen
    // that matched and its captured port.
    ASSERT_TRUE(waitUntil([&] { return (match = serving.match(tree.shell().screen())).hasMatch(); }));
    const int port = match.captured(1).toInt();

    // The interpreter's real executable (python3 is usually a link to python3.N) names the server, so
    // no catalog rule fits and only the age rule can classify it.
    ServerDetector detector;
    // This wait has its own limit because the listener must first grow old enough for the age
    // rule.
    const auto result = scanUntil(
        detector, tree.shellPid(), [](const auto& r) { return r.role.has_value(); },
        [&](const ServerDetector::ScanResult& r) {
            // The result that ends the scan has a role and no age, so the checks below apply only
            // to the results before it.
            if (r.role)
                return;
            // Inside a lambda a failed ASSERT leaves only the lambda, and scanning goes on. It
            // still keeps the lines below from reading an empty optional.
            ASSERT_TRUE(r.youngestUnclassifiedListenerAge);
            EXPECT_GE(*r.youngestUnclassifiedListenerAge, 0);
            EXPECT_LT(*r.youngestUnclassifiedListenerAge, 5);
        },
        15s);
    ASSERT_TRUE(result);
    const QList<ProcInspector::ProcessRecord> records = ProcInspector::descendants(tree.shellPid());
    // One descendant means the interpreter runs directly below the shell, so the first record is
    // the server whose name is compared.
    ASSERT_EQ(records.size(), 1);
    const QString label = velk::detect::pathBaseName(records[0].executable).toString();
    // Where python3 is a real file and not a link, the catalog rule does fit and supplies the
    // label instead.
    if (label == u"python3")
        EXPECT_EQ(result->role, (DetectedServerRole{DetectedServerRole::HttpServer{u"Python http.server"_s, port}}));
    else
        EXPECT_EQ(result->role, (DetectedServerRole{DetectedServerRole::HttpServer{label, port}}));
    // A listener that has become a server no longer counts as unclassified, so no age is left.
    EXPECT_EQ(result->youngestUnclassifiedListenerAge, std::nullopt);
    EXPECT_EQ(result->agent, std::nullopt);
}

TEST(ServerDetector, RecognisesALogTailAndAWatcherByItsArguments)
{
    ProcessTreeFixture tree;
    ASSERT_TRUE(tree.start());
    const QString tsc = tree.copyOf(u"/bin/sh"_s, u"tsc"_s);
    ServerDetector detector;

    // The copied shell runs under the name tsc. The words after the quoted script are only
    // positional parameters to it, but they show up in its argument list, where the detector looks
    // for --watch. The closing `:` gives the shell something to do after sleep, so it stays alive
    // as the parent and does not replace itself with sleep.
    tree.run(tsc + u" -c 'sleep 1000; :' --project . --watch"_s);
    EXPECT_TRUE(scanUntil(
        detector, tree.shellPid(),
        [](const auto& r) { return r.role == DetectedServerRole{DetectedServerRole::Watcher{u"TypeScript watcher"_s}}; },
        [](const auto&) {}));

    // Killed rather than interrupted: how the watcher ends does not matter here, and a typed Ctrl+C
    // has failed to end it within the wait on a loaded machine.
    for (const ProcInspector::ProcessRecord& record : ProcInspector::descendants(tree.shellPid()))
        ::kill(record.pid, SIGKILL);
    // The old tree must be gone before tail starts, or a scan could still report the watcher.
    ASSERT_TRUE(waitUntil([&] { return ProcInspector::descendants(tree.shellPid()).isEmpty(); }));
    tree.run(u"tail -f /dev/null"_s);
    EXPECT_TRUE(scanUntil(
        detector, tree.shellPid(),
        [](const auto& r) { return r.role == DetectedServerRole{DetectedServerRole::LogTail{u"tail -f"_s}}; },
        [](const auto&) {}));
}

TEST(ServerDetector, FindsTheAgentNearestTheShell)
{
    ProcessTreeFixture tree;
    ASSERT_TRUE(tree.start());
    const QString claude = tree.copyOf(u"/usr/bin/sleep"_s, u"claude"_s);
    const QString codex = tree.copyOf(u"/usr/bin/sleep"_s, u"codex"_s);
    ServerDetector detector;

    // claude two levels down, started first; codex directly below the shell.
    tree.run(u"sh -c '%1 1000; :' & %2 1000"_s.arg(claude, codex));
    // Both programs must be running because the tree is scanned just once below. With only claude
    // up, the scan would rightly report claude and the test would fail.
    ASSERT_TRUE(tree.waitForPrograms({u"claude"_s, u"codex"_s}));
    const auto result = waitForScan(detector, tree.shellPid());
    EXPECT_EQ(result.agent, AgentKind::codex);
    // The agents are copies of sleep and listen on no port, so nothing may be taken for a server.
    EXPECT_EQ(result.role, std::nullopt);
}

TEST(ServerDetector, FindsAnAgentThatReplacedTheShell)
{
    ProcessTreeFixture tree(u"/bin/bash"_s);
    ASSERT_TRUE(tree.start());
    const QString cursor = tree.copyOf(u"/usr/bin/sleep"_s, u"cursor-agent"_s);
    ServerDetector detector;
    // A baseline: the untouched shell counts as neither server nor agent, so the later match can
    // only come from the exec.
    EXPECT_EQ(waitForScan(detector, tree.shellPid()), ServerDetector::ScanResult{});

    // exec keeps the process id and swaps the program, so the agent now runs under the id the
    // fixture knows as the shell.
    tree.run(u"exec "_s + cursor + u" 1000"_s);
    EXPECT_TRUE(scanUntil(
        detector, tree.shellPid(), [](const auto& r) { return r.agent == AgentKind::cursor; }, [](const auto&) {}));
    // With no descendants, the agent must have been recognised from the shell's own process.
    EXPECT_TRUE(ProcInspector::descendants(tree.shellPid()).isEmpty());
}
