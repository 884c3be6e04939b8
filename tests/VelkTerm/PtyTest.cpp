#include <VelkTerm/Pty.h>
#include <VelkTerm/Terminal.h>

#include <support/ShellOnPty.h>
#include <support/WaitUntil.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>

using namespace Qt::StringLiterals;
using velk::term::ProcessExit;
using velk::term::Pty;
using velk::term::Terminal;
using velk::test::ShellOnPty;
using velk::test::waitUntil;

namespace {

// A program's start and end, waited for with the patience of every other wait.
const int patienceMs = int(std::chrono::milliseconds(velk::test::patience).count());

int openDescriptorCount()
{
    return static_cast<int>(QDir(u"/proc/self/fd"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

// Busy-waits with the GUI thread's event loop stopped, as when it paints or serves another tab.
bool waitWithoutEvents(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The highest number `seq` has put on the screen so far.
int lastNumberShown(const Terminal& terminal)
{
    int last = 0;
    for (const QString& row : terminal.emulator().visibleRows())
        last = std::max(last, row.trimmed().toInt());
    return last;
}

bool processIsGone(pid_t pid)
{
    // Reaped children are unknown to waitpid; a zombie would still answer kill(pid, 0).
    return waitpid(pid, nullptr, WNOHANG) < 0 && errno == ECHILD && kill(pid, 0) < 0 && errno == ESRCH;
}

std::optional<ProcessExit> runToExit(ShellOnPty& shell, QByteArrayView command)
{
    std::optional<ProcessExit> result;
    QObject::connect(&shell.terminal(), &velk::term::Terminal::finished, [&](ProcessExit exit) { result = exit; });
    shell.type(command);
    waitUntil([&] { return result.has_value(); });
    return result;
}

class ShellTest : public ::testing::TestWithParam<const char*> {
protected:
    QString shellPath() const { return QStandardPaths::findExecutable(QString::fromLatin1(GetParam())); }
};

} // namespace

TEST_P(ShellTest, TypedCommandOutputAppearsOnScreen)
{
    ASSERT_FALSE(shellPath().isEmpty());
    ShellOnPty shell(shellPath());
    ASSERT_TRUE(shell.started());
    ASSERT_TRUE(shell.waitForPrompt());
    shell.type("echo hel\"\"lo\r");
    EXPECT_TRUE(shell.waitForRow(u"hello"_s)) << shell.screen().toStdString();
}

TEST_P(ShellTest, TitleAndFolderReportsSplitAcrossWritesArriveWhole)
{
    ShellOnPty shell(shellPath());
    ASSERT_TRUE(shell.waitForPrompt());
    QStringList folders;
    // Reports come from the terminal's reading thread; the context queues them to this one.
    QObject::connect(&shell.emulator(), &velk::term::Emulator::currentDirectoryReported, &shell.emulator(),
                     [&](const QString& url) { folders.append(url); });
    // Each printf is its own write(); the pauses make the reads split where the writes did.
    shell.type("printf '\\033]7;file://host/tm'; sleep 0.2; printf 'p/split\\007\\033]2;ti'; sleep 0.2; "
               "printf 'tle\\033\\\\'; echo done\r");
    ASSERT_TRUE(shell.waitForRow(u"done"_s)) << shell.screen().toStdString();
    ASSERT_TRUE(velk::test::waitUntil([&] { return !folders.isEmpty(); }));
    EXPECT_EQ(folders, QStringList{u"file://host/tmp/split"_s});
    EXPECT_EQ(shell.emulator().title(), u"title"_s);
}

TEST_P(ShellTest, SttySizeFollowsResize)
{
    ShellOnPty shell(shellPath());
    ASSERT_TRUE(shell.waitForPrompt());
    shell.terminal().resize(30, 100);
    shell.type("stty size\r");
    EXPECT_TRUE(shell.waitForRow(u"30 100"_s)) << shell.screen().toStdString();
}

TEST_P(ShellTest, ExitStatusesAreReported)
{
    struct Case {
        const char* command;
        ProcessExit::Kind kind;
        int exitCode;
    };
    const Case cases[] = {
        {"exit 0\r", ProcessExit::Kind::exited, 0},
        {"exit 3\r", ProcessExit::Kind::exited, 3},
        {"kill -9 $$\r", ProcessExit::Kind::signaled, 128 + SIGKILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ShellOnPty shell(shellPath());
        ASSERT_TRUE(shell.waitForPrompt());
        const pid_t pid = shell.terminal().pty().processId();
        const auto exit = runToExit(shell, c.command);
        ASSERT_TRUE(exit.has_value());
        EXPECT_EQ(exit->kind, c.kind);
        EXPECT_EQ(exit->exitCode(), c.exitCode);
        EXPECT_FALSE(shell.terminal().pty().isRunning());
        EXPECT_TRUE(processIsGone(pid));
    }
}

INSTANTIATE_TEST_SUITE_P(Shells, ShellTest, ::testing::Values("sh", "bash", "zsh"),
                         [](const auto& info) { return std::string(info.param); });

TEST(Pty, DestroyingARunningTerminalLeavesNoZombieAndNoDescriptor)
{
    const int before = openDescriptorCount();
    pid_t pid = 0;
    {
        ShellOnPty shell(u"/bin/bash"_s);
        ASSERT_TRUE(shell.waitForPrompt());
        pid = shell.terminal().pty().processId();
        // A background job in its own process group must go too.
        shell.type("sleep 300 & echo started\r");
        ASSERT_TRUE(shell.waitForRow(u"started"_s));
    }
    EXPECT_TRUE(processIsGone(pid));
    EXPECT_EQ(openDescriptorCount(), before);
}

TEST(Pty, DestroyingAShellThatOutlivesTheHangUpStillHangsUpItsJobs)
{
    // A shell busy past the grace is killed before it could hang up its jobs itself: here one that
    // starts a job in a group of its own, then takes no notice of the hang-up.
    pid_t job = 0;
    {
        velk::term::Terminal terminal;
        ASSERT_TRUE(terminal.start(u"/usr/bin/python3"_s,
                                   {u"-c"_s, u"import signal, subprocess, time\n"
                                             u"job = subprocess.Popen(['sleep', '300'], process_group=0)\n"
                                             u"signal.signal(signal.SIGHUP, signal.SIG_IGN)\n"
                                             u"print(f'job={job.pid}', flush=True)\n"
                                             u"time.sleep(300)\n"_s},
                                   {}, QDir::tempPath()));
        ASSERT_TRUE(waitUntil([&] {
            for (const QString& row : terminal.emulator().visibleRows())
                if (row.startsWith(u"job="_s))
                    job = row.mid(4).trimmed().toInt();
            return job > 0;
        }));
    }
    // No longer our child: gone once kill finds nothing, whoever reaps it.
    EXPECT_TRUE(waitUntil([&] { return kill(job, 0) < 0 && errno == ESRCH; }));
    if (kill(job, 0) == 0)
        kill(job, SIGKILL);
}

TEST(Pty, TerminateEndsAShellThatIgnoresSigterm)
{
    ShellOnPty shell(u"/bin/bash"_s);
    ASSERT_TRUE(shell.waitForPrompt());
    shell.type("trap '' TERM; echo trapped\r");
    ASSERT_TRUE(shell.waitForRow(u"trapped"_s));
    QSignalSpy finished(&shell.terminal(), &velk::term::Terminal::finished);
    shell.terminal().pty().terminate();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(finished.first().first().value<ProcessExit>().kind, ProcessExit::Kind::signaled);
}

TEST(Pty, ChildSeesOnlyTheTerminalDescriptors)
{
    velk::term::Terminal terminal;
    QSignalSpy finished(&terminal, &velk::term::Terminal::finished);
    // ls itself holds 3, the folder it lists; anything else would have leaked from the test process.
    ASSERT_TRUE(terminal.start(u"/bin/sh"_s, {u"-c"_s, u"ls /proc/self/fd | tr '\\n' ' '"_s}, {}, QDir::tempPath()));
    ASSERT_TRUE(finished.wait(patienceMs));
    EXPECT_EQ(terminal.emulator().visibleRows().first(), u"0 1 2 3"_s);
}

TEST(Pty, ChildLeadsASessionOnTheTerminalWithNoSignalIgnoredOrBlocked)
{
    // What the program must not inherit from Velk's process.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previousPipe = {};
    sigaction(SIGPIPE, &ignore, &previousPipe);
    sigset_t usr1, previousMask;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &usr1, &previousMask);

    velk::term::Terminal terminal;
    QSignalSpy finished(&terminal, &velk::term::Terminal::finished);
    const auto started = terminal.start(
        u"/bin/sh"_s,
        {u"-c"_s, u"exec 3</dev/tty && printf 'terminal '; [ \"$(cut -d' ' -f6 /proc/$$/stat)\" = $$ ] && printf 'leader '; "
                  u"grep -E '^Sig(Blk|Ign)' /proc/self/status | tr '\\t\\n' '  '"_s},
        {}, QDir::tempPath());
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    sigaction(SIGPIPE, &previousPipe, nullptr);
    ASSERT_TRUE(started.has_value());
    ASSERT_TRUE(finished.wait(patienceMs));
    const QStringList words = terminal.emulator().visibleRows().first().simplified().split(u' ');
    ASSERT_EQ(words.size(), 6) << words.join(u' ').toStdString();
    EXPECT_EQ(words.mid(0, 3).join(u' '), u"terminal leader SigBlk:"_s);
    EXPECT_EQ(words[3].toULongLong(nullptr, 16), 0u);
    // The signals between the standard ones and SIGRTMIN are the C library's own, which it claims
    // again in every program it starts; every other one must have its default action.
    const unsigned long long ignored = words[5].toULongLong(nullptr, 16);
    EXPECT_EQ(ignored & ((1ULL << 31) - 1), 0u) << words[5].toStdString();
    EXPECT_EQ(ignored >> (SIGRTMIN - 1), 0u) << words[5].toStdString();
}

TEST(Pty, StartFailsForAMissingProgram)
{
    Pty pty;
    for (const QString& program : {u"/no/such/program"_s, u"no-such-program-on-path"_s}) {
        const auto started = pty.start({program, {}, {}, QDir::tempPath(), 24, 80});
        ASSERT_FALSE(started.has_value());
        EXPECT_FALSE(started.error().isEmpty());
        EXPECT_FALSE(pty.isRunning());
    }
}

TEST(Pty, MissingWorkingDirectoryStillStartsTheProgram)
{
    velk::term::Terminal terminal;
    QSignalSpy finished(&terminal, &velk::term::Terminal::finished);
    ASSERT_TRUE(terminal.start(u"/bin/sh"_s, {u"-c"_s, u"exit 5"_s}, {}, u"/no/such/folder"_s).has_value());
    ASSERT_TRUE(finished.wait(patienceMs));
    EXPECT_EQ(finished.first().first().value<ProcessExit>().exitCode(), 5);
}

TEST(Pty, BytesSentBeforeTheStartReachTheProgram)
{
    Pty pty;
    QByteArray output;
    QObject::connect(&pty, &Pty::outputReceived, [&](const QByteArray& chunk) { output += chunk; });
    pty.send("typed ahead\n");
    ASSERT_TRUE(pty.start({u"/bin/sh"_s, {u"-c"_s, u"read line; echo \"got:$line\""_s}, {}, QDir::tempPath()}));
    EXPECT_TRUE(waitUntil([&] { return output.contains("got:typed ahead"); })) << output.toStdString();
}

TEST(Pty, OutputIsParsedWhileTheGuiThreadIsBusy)
{
    // The GUI thread never returns to its event loop here: the screen fills all the same, and
    // every chunk still reaches the GUI thread, whole and in order, before the exit does.
    Terminal terminal(24, 80);
    QByteArray delivered;
    QObject::connect(&terminal, &Terminal::outputProcessed, [&](const QByteArray& chunk) { delivered += chunk; });
    QSignalSpy finished(&terminal, &Terminal::finished);
    ASSERT_TRUE(terminal.start(u"/bin/sh"_s, {u"-c"_s, u"seq 1 3000; echo parsed-off-thread"_s}, {}, QDir::tempPath()));
    ASSERT_TRUE(waitWithoutEvents([&] { return terminal.emulator().visibleRows().contains(u"parsed-off-thread"_s); }));
    EXPECT_TRUE(delivered.isEmpty());

    ASSERT_TRUE(finished.wait(10000));
    QByteArray expected;
    for (int i = 1; i <= 3000; ++i)
        expected += QByteArray::number(i) + "\r\n";
    EXPECT_EQ(delivered, expected + "parsed-off-thread\r\n");
}

TEST(Pty, AFloodWaitsForTheGuiThreadThenArrivesWholeAndInOrder)
{
    // About 7 MB, far more than the reading and parsing stages hold between them while the GUI
    // thread takes nothing: once it takes again, nothing read ahead is lost or reordered on the
    // way, nor at the exit.
    constexpr int lines = 1000000;
    Terminal terminal(24, 80);
    QByteArray delivered;
    QObject::connect(&terminal, &Terminal::outputProcessed, [&](const QByteArray& chunk) { delivered += chunk; });
    QSignalSpy finished(&terminal, &Terminal::finished);
    ASSERT_TRUE(terminal.start(u"/bin/sh"_s, {u"-c"_s, u"seq 1 %1; echo flood-done"_s.arg(lines)}, {}, QDir::tempPath()));
    // Line 120,000 ends past 0.8 MB: the parser has run that far ahead of the GUI.
    ASSERT_TRUE(waitWithoutEvents([&] { return lastNumberShown(terminal) >= 120000; }));

    ASSERT_TRUE(finished.wait(120000));
    QByteArray expected;
    expected.reserve(7 * lines);
    for (int i = 1; i <= lines; ++i)
        expected += QByteArray::number(i) + "\r\n";
    expected += "flood-done\r\n";
    ASSERT_EQ(delivered.size(), expected.size());
    EXPECT_TRUE(delivered == expected);
    EXPECT_TRUE(terminal.emulator().visibleRows().contains(u"flood-done"_s));
}

TEST(Pty, AnswersAProgramLeavesUnreadStayBoundedAndTypedKeysStillReachIt)
{
    // 300,000 device-attribute queries ask for 3 MB of answers that the program, with its terminal
    // raw, does not read while they are made: it waits on a pipe of the test's until the flood has
    // been parsed. Once it does read, the key typed after the flood comes after the answers the
    // terminal itself holds, before those still waiting to be written.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString go = folder.filePath(u"go"_s);
    ASSERT_EQ(mkfifo(QFile::encodeName(go).constData(), 0600), 0);
    Terminal terminal(24, 80);
    QByteArray delivered;
    QObject::connect(&terminal, &Terminal::outputProcessed, [&](const QByteArray& chunk) { delivered += chunk; });
    const QString program = uR"py(
import os, sys, tty
tty.setraw(0)
sys.stdout.buffer.write(b'\x1b[c' * 300000 + b'flooded\r\n')
sys.stdout.flush()
with open(sys.argv[1], 'rb') as go:
    go.read(1)
data = b''
while b'MARK' not in data:
    data += os.read(0, 65536)
sys.stdout.buffer.write(b'read %d bytes\r\n' % data.index(b'MARK'))
sys.stdout.flush()
os.read(0, 1)
)py"_s;
    ASSERT_TRUE(terminal.start(u"python3"_s, {u"-c"_s, program, go}, {}, QDir::tempPath()));
    // The answers were handed on before the output that follows them. Three megabytes of queries
    // take their time on a machine with every core busy.
    constexpr auto floodPatience = std::chrono::seconds(120);
    ASSERT_TRUE(waitUntil([&] { return delivered.contains("flooded"); }, floodPatience));
    terminal.send("MARK");
    QFile pipe(go);
    ASSERT_TRUE(pipe.open(QIODevice::WriteOnly));
    pipe.write("g");
    pipe.close();
    QString report;
    ASSERT_TRUE(waitUntil([&] {
        const QStringList rows = terminal.emulator().visibleRows().filter(u"read "_s);
        report = rows.isEmpty() ? QString() : rows.first();
        return !report.isEmpty();
    }, floodPatience));
    const qsizetype read = report.section(u' ', 1, 1).toLongLong();
    EXPECT_GT(read, 0);
    EXPECT_LT(read, Pty::answerBacklogLimit) << report.toStdString();
    terminal.send("x");
}

TEST(Pty, DestroyingAFloodingTerminalWhileTheGuiThreadIsBusyEndsIt)
{
    // Both stages wait for room here: the reader for the parser, the parser for the GUI thread.
    const int before = openDescriptorCount();
    pid_t pid = 0;
    {
        Terminal terminal(24, 80);
        ASSERT_TRUE(terminal.start(u"/bin/sh"_s, {u"-c"_s, u"seq 1 100000000"_s}, {}, QDir::tempPath()));
        pid = terminal.pty().processId();
        ASSERT_TRUE(waitWithoutEvents([&] { return lastNumberShown(terminal) >= 120000; }));
    }
    EXPECT_TRUE(processIsGone(pid));
    EXPECT_EQ(openDescriptorCount(), before);
}
