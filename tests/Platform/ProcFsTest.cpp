/*
 * Checks how process details are read from /proc, in two ways. The parse functions get fixed text,
 * including cut, malformed and misleading lines, and are compared with exact results. The reading
 * functions run against live processes and sockets made by the test, such as a renamed copy of
 * sleep, a zombie or a loopback server, where the expected values come from the system itself.
 * Finding a port takes two steps: the table of listening sockets is collected first, then matched
 * with the descriptors of one process.
 */
#include <Platform/ProcFs.h>

#include <support/WaitUntil.h>

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using velk::platform::ProcFs;
using std::chrono::sys_seconds;

namespace {

// Boot at second 1000 with 100 ticks a second, so a start time of 150 ticks becomes second 1001.
constexpr ProcFs::BootClock testClock{1'000, 100};

// Keeps the zero bytes a plain string literal would end at.
template <std::size_t N>
QByteArray bytes(const char (&text)[N])
{
    // N counts the zero the compiler adds at the end, so one is taken off; the zeros written in
    // the literal stay.
    return QByteArray(text, N - 1);
}

// A copy of sleep under a name of the test's choosing, so /proc shows that name as the executable.
class NamedSleeper {
public:
    // m_path is built from m_dir, so m_dir has to be declared before it.
    explicit NamedSleeper(const QString& name)
        : m_path(m_dir.filePath(name))
    {
        QFile::copy(u"/usr/bin/sleep"_s, m_path);
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_process.start(m_path, {u"1000"_s});
        // If the start failed, pid() gives 0, which a test can check before using it.
        m_process.waitForStarted();
    }
    ~NamedSleeper()
    {
        // The process is ended and reaped before the members go, so the directory is removed after
        // its program has stopped.
        m_process.kill();
        m_process.waitForFinished();
    }

    qint32 pid() const { return qint32(m_process.processId()); }
    const QString& path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    QProcess m_process;
};

} // namespace

TEST(ProcFsStat, ParsesFieldsAfterTheLastParenthesis)
{
    struct Case {
        const char* name;
        QByteArray text;
        std::optional<ProcFs::Stat> expected;
    };
    // Follows the state, parent, group and session fields; its sixteenth number, 150, is the start
    // time in ticks.
    const QByteArray tail = " 0 0 0 0 0 0 0 0 0 0 0 20 0 1 0 150 12345 67 rest of the line\n";
    // In "44 (x) S 1 2 3) Z 11 44 44" the name is "x) S 1 2 3". Splitting at the first parenthesis
    // would give parent 1, while the last one gives 11. The final number expected is the process
    // group, as 40 in the first case shows.
    const Case cases[] = {
        {"plain", "42 (sleep) S 7 40 42" + tail, ProcFs::Stat{42, 7, sys_seconds(std::chrono::seconds(1001)), 40}},
        {"name with spaces and parentheses", "43 (a) b (c) R 9 43 43" + tail,
         ProcFs::Stat{43, 9, sys_seconds(std::chrono::seconds(1001)), 43}},
        {"name that looks like fields", "44 (x) S 1 2 3) Z 11 44 44" + tail,
         ProcFs::Stat{44, 11, sys_seconds(std::chrono::seconds(1001)), 44}},
        {"line cut before the start time", "45 (sleep) S 7 45 45 0 0 0", std::nullopt},
        {"no command name", "46 sleep S 7", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProcFs::parseStat(c.text, testClock), c.expected);
    }
}

TEST(ProcFsStat, DropsTheFractionOfTheStartSecond)
{
    const QByteArray line = "5 (x) S 1 5 5 0 0 0 0 0 0 0 0 0 0 0 20 0 1 0 %1 0 0\n";
    // At 100 ticks a second these are 2.00, 2.50 and 2.99 seconds after boot, and all must give
    // 1002; rounding to nearest would turn the last two into 1003.
    for (int ticks : {200, 250, 299}) {
        SCOPED_TRACE(ticks);
        // Works on a copy, because replace changes the array it is called on and the template is
        // needed for each round.
        const auto stat = ProcFs::parseStat(QByteArray(line).replace("%1", QByteArray::number(ticks)), testClock);
        ASSERT_TRUE(stat);
        EXPECT_EQ(stat->startTime, sys_seconds(std::chrono::seconds(1002)));
    }
}

TEST(ProcFsStat, ReadsARealProcessWhoseNameHoldsParentheses)
{
    // The start must fall between the two clock readings, both cut to whole seconds as the parsed
    // time is.
    const auto before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    NamedSleeper sleeper(u"odd) name (x"_s);
    const auto after = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    ASSERT_GT(sleeper.pid(), 0);

    const auto stat = ProcFs::stat(sleeper.pid(), ProcFs::bootClock());
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->pid, sleeper.pid());
    // QProcess starts the sleeper as a direct child of this process.
    EXPECT_EQ(stat->parentPid, qint32(::getpid()));
    // The boot time in /proc/stat is itself rounded to a second, hence the slack.
    EXPECT_GE(stat->startTime, before - std::chrono::seconds(2));
    EXPECT_LE(stat->startTime, after + std::chrono::seconds(2));
    EXPECT_TRUE(ProcFs::pids().contains(sleeper.pid()));
}

TEST(ProcFsStat, MissingProcessGivesNothing)
{
    EXPECT_FALSE(ProcFs::stat(0, ProcFs::bootClock()));
    EXPECT_FALSE(ProcFs::stat(-1, ProcFs::bootClock()));
    EXPECT_TRUE(ProcFs::executable(-1).isEmpty());
    EXPECT_TRUE(ProcFs::arguments(-1).isEmpty());
}

TEST(ProcFsBootTime, FindsTheBtimeLine)
{
    EXPECT_EQ(ProcFs::parseBootTime("cpu 1 2 3\nintr 5\nbtime 1700000000\nprocesses 9\n"), 1700000000);
    EXPECT_EQ(ProcFs::parseBootTime("btime 12\n"), 12);
    // The key has to begin its line: "xbtime" contains the word but is no match.
    EXPECT_EQ(ProcFs::parseBootTime("cpu 1\nxbtime 5\n"), std::nullopt);
    EXPECT_GT(ProcFs::bootClock().bootTimeSeconds, 0);
}

TEST(ProcFsCmdline, SplitsAtZeroBytes)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList expected;
    };
    // A zero byte ends an argument rather than starting another: "a\0\0b\0" gives three entries,
    // the middle one empty, and no fourth. Text without a final zero is still one argument, spaces
    // included, and a byte that is not UTF-8 becomes the replacement character.
    const Case cases[] = {
        {"arguments", bytes("node\0server.js\0--port\0" "8080\0"), {u"node"_s, u"server.js"_s, u"--port"_s, u"8080"_s}},
        {"empty inner argument", bytes("a\0\0b\0"), {u"a"_s, QString(), u"b"_s}},
        {"zombie or kernel thread", QByteArray(), {}},
        {"retitled without terminator", QByteArray("worker: idle (3 jobs)"), {u"worker: idle (3 jobs)"_s}},
        {"invalid UTF-8", bytes("caf\xff\0"), {u"caf\uFFFD"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProcFs::parseCmdline(c.bytes), c.expected);
    }
}

TEST(ProcFsCmdline, ReadsArgumentsWithoutTheExecutablePath)
{
    QProcess process;
    // A group of its own, so the sleep below the shell goes when the test ends.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    // The trailing ":" gives the shell something to do after sleep, so it stays in place instead
    // of becoming sleep and changing its arguments. "x y" holds a space to show that arguments are
    // not split there.
    process.start(u"/bin/sh"_s, {u"-c"_s, u"sleep 1000; :"_s, u"x y"_s});
    ASSERT_TRUE(process.waitForStarted());
    const qint32 pid = qint32(process.processId());
    // The exec that QProcess reports as started may still be laying out the new argument area.
    EXPECT_TRUE(velk::test::waitUntil([&] { return !ProcFs::arguments(pid).isEmpty(); }));
    // The first entry is the name the program was started with, here "/bin/sh".
    EXPECT_EQ(ProcFs::arguments(pid), (QStringList{u"/bin/sh"_s, u"-c"_s, u"sleep 1000; :"_s, u"x y"_s}));
    ::kill(-pid, SIGKILL);
    // The negative pid above signals the whole group, sleep included; this then reaps the shell.
    process.waitForFinished();
}

TEST(ProcFsCmdline, ZombieHasNoArguments)
{
    // Forked directly because QProcess would reap the child by itself. The child leaves through
    // _exit, so it runs none of the test program's cleanup.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    // Not reaped yet: the process stays in the table, its memory (and argument area) gone.
    EXPECT_TRUE(velk::test::waitUntil([&] {
        // Waits for state Z right after the name; before that the child may still be running and
        // have arguments.
        QFile stat(u"/proc/%1/stat"_s.arg(child));
        return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ");
    }));
    EXPECT_TRUE(ProcFs::arguments(child).isEmpty());
    // A zombie still has its stat line, so empty arguments do not mean that the process is gone.
    EXPECT_TRUE(ProcFs::stat(child, ProcFs::bootClock()));
    ::waitpid(child, nullptr, 0);
}

TEST(ProcFsExecutable, ReadsThePathEvenAfterTheFileIsDeleted)
{
    NamedSleeper sleeper(u"vite"_s);
    EXPECT_EQ(ProcFs::executable(sleeper.pid()), sleeper.path());
    ASSERT_TRUE(QFile::remove(sleeper.path()));
    // Linux adds " (deleted)" to the link of a removed program, so equality here means the mark is
    // not part of the result.
    EXPECT_EQ(ProcFs::executable(sleeper.pid()), sleeper.path());
}

TEST(ProcFsTcp, ParsesListeningSocketsOnly)
{
    // State 0A marks a listening socket and ports are hexadecimal: the first row gives inode 111
    // with port 0x1F90, which is 8080. The others are dropped: one is connected, one has port 0,
    // one has inode 0 and one is malformed.
    const QByteArray tcp =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 111 1 0 100 0 0 10 0\n"
        "   1: 0100007F:1F91 0100007F:D2F0 01 00000000:00000000 00:00000000 00000000  1000        0 112 1 0 20 4 30 10 -1\n"
        "   2: 00000000:0000 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 113 1 0 100 0 0 10 0\n"
        "   3: 0100007F:0BB8 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 0 1 0 100 0 0 10 0\n"
        "   4: garbage\n";
    // The row has no final newline and must still be read; 0x1435 is port 5173.
    const QByteArray tcp6 =
        "  sl  local_address                         remote_address                        st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 00000000000000000000000001000000:1435 00000000000000000000000000000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 114 1 0 100 0 0 10 0";
    ProcFs::ListeningSockets sockets;
    ProcFs::parseTcpTable(tcp, sockets);
    // Adds to the map the first call filled, so one map holds both address families.
    ProcFs::parseTcpTable(tcp6, sockets);
    EXPECT_EQ(sockets, (ProcFs::ListeningSockets{{111, 8080}, {114, 5173}}));
}

TEST(ProcFsTcp, ParsesSocketLinks)
{
    EXPECT_EQ(ProcFs::parseSocketLink("socket:[12345]"), 12345u);
    EXPECT_EQ(ProcFs::parseSocketLink("pipe:[12345]"), std::nullopt);
    // Brackets without a number give nothing rather than inode 0.
    EXPECT_EQ(ProcFs::parseSocketLink("socket:[]"), std::nullopt);
    EXPECT_EQ(ProcFs::parseSocketLink("/dev/pts/3"), std::nullopt);
}

TEST(ProcFsTcp, FirstListeningDescriptorGivesThePort)
{
    QTcpServer first;
    QTcpServer second;
    ASSERT_TRUE(first.listen(QHostAddress::LocalHost));
    ASSERT_TRUE(second.listen(QHostAddress::LocalHost));
    // The expected answer rests on the lower descriptor being the first server's, so that order is
    // checked before it is used.
    ASSERT_LT(first.socketDescriptor(), second.socketDescriptor());
    const qint32 self = qint32(::getpid());
    EXPECT_EQ(ProcFs::listeningPort(self, ProcFs::listeningSockets()), int(first.serverPort()));
}

TEST(ProcFsTcp, ConnectedAndUdpSocketsDoNotCount)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(client.waitForConnected());
    ASSERT_TRUE(server.waitForNewConnection(5000));
    QTcpSocket* accepted = server.nextPendingConnection();
    ASSERT_TRUE(accepted);
    QUdpSocket udp;
    ASSERT_TRUE(udp.bind(QHostAddress::LocalHost, 0));
    // Closing the server ends the listening socket alone. The accepted connection stays open on
    // the same local port, so a lookup that ignored the socket state would still find that port.
    server.close();

    EXPECT_EQ(ProcFs::listeningPort(qint32(::getpid()), ProcFs::listeningSockets()), std::nullopt);
}

TEST(ProcFsTcp, FindsAnIpv6Listener)
{
    QTcpServer server;
    // A machine without IPv6 loopback skips the test instead of failing it.
    if (!server.listen(QHostAddress::LocalHostIPv6))
        GTEST_SKIP() << "no IPv6 loopback here";
    // This listener appears in the IPv6 table, so the lookup fails if the IPv4 table alone is
    // read.
    EXPECT_EQ(ProcFs::listeningPort(qint32(::getpid()), ProcFs::listeningSockets()), int(server.serverPort()));
}
