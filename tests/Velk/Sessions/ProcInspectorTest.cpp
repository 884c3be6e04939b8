/*
 * Compares what ProcInspector reports with real processes: sleepers, a small HTTP server, an
 * exited child nobody has waited for, and shells on pseudo-terminals. The tree tests type a
 * command into the shell of a ProcessTreeFixture and look at the records found below the shell's
 * pid, while the terminal tests hand over the master descriptor of a ShellOnPty. A shell must have
 * shown its prompt before a command is typed. The command then takes effect at its own pace, so
 * the tests poll with waitUntil before they compare.
 */
#include "ProcessTreeFixture.h"

#include <Velk/Sessions/ProcInspector.h>

#include <support/ShellOnPty.h>

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using velk::ProcInspector;
using velk::test::ProcessTreeFixture;

TEST(ProcInspector, RootWithoutChildrenOrMissingHasNoDescendants)
{
    QProcess childless;
    // The sleep outlasts the checks, so the empty list comes from a live process without children
    // and not from one that has already gone.
    childless.start(u"/usr/bin/sleep"_s, {u"1000"_s});
    ASSERT_TRUE(childless.waitForStarted());
    EXPECT_TRUE(ProcInspector::descendants(qint32(childless.processId())).isEmpty());
    // 2147483647 lies above the highest pid Linux hands out, so no process can have it.
    EXPECT_TRUE(ProcInspector::descendants(std::numeric_limits<qint32>::max()).isEmpty());
    childless.kill();
    childless.waitForFinished();
}

TEST(ProcInspector, WalksANestedTreeBreadthFirst)
{
    ProcessTreeFixture tree;
    ASSERT_TRUE(tree.start());
    // The outer shell gets two children, the inner sh and sleep 1003, and the inner sh gets sleep
    // 1001 and 1002. Breadth first gives sh, 1003, 1001, 1002; depth first would put 1003 last.
    // The wait keeps the inner sh alive, as its children would otherwise get another parent.
    tree.run(u"sh -c 'sleep 1001 & sleep 1002 & wait' & sleep 1003"_s);
    // Forked children show the shell's command line until they have exec'd sleep.
    QList<ProcInspector::ProcessRecord> records;
    // Three sleepers and the inner sh make four. The size alone could be right too early, while a
    // child still shows the arguments of the shell it was forked from. value(0) gives an empty
    // string for a record without arguments, where an index would be out of range.
    ASSERT_TRUE(velk::test::waitUntil([&] {
        records = ProcInspector::descendants(tree.shellPid());
        const auto sleeping = std::count_if(records.begin(), records.end(), [](const auto& record) {
            return record.executable == u"/usr/bin/sleep"_s && record.args.value(0) == u"sleep"_s;
        });
        return records.size() == 4 && sleeping == 3;
    }));

    ASSERT_EQ(records.size(), 4);
    const ProcInspector::ProcessRecord& inner = records[0];
    EXPECT_EQ(inner.parentPid, tree.shellPid());
    EXPECT_EQ(inner.args.value(1), u"-c"_s);
    EXPECT_EQ(records[1].parentPid, tree.shellPid());
    EXPECT_EQ(records[1].args, (QStringList{u"sleep"_s, u"1003"_s}));
    EXPECT_EQ(records[1].executable, u"/usr/bin/sleep"_s);
    EXPECT_EQ(records[2].parentPid, inner.pid);
    EXPECT_EQ(records[2].args, (QStringList{u"sleep"_s, u"1001"_s}));
    EXPECT_EQ(records[3].parentPid, inner.pid);
    EXPECT_EQ(records[3].args, (QStringList{u"sleep"_s, u"1002"_s}));

    // Taken after the records were read, which makes it an upper limit for every start time.
    const auto now = std::chrono::system_clock::now();
    for (const ProcInspector::ProcessRecord& record : records) {
        EXPECT_LE(record.startTime, now);
        EXPECT_EQ(record.listeningPort, std::nullopt);
    }
}

TEST(ProcInspector, ReadsTheListeningPortOfARealServer)
{
    ProcessTreeFixture tree;
    ASSERT_TRUE(tree.start());
    // Port 0 lets the kernel pick a free port, so the test cannot collide with another server; the
    // number picked is read from the screen.
    tree.run(u"/usr/bin/python3 -m http.server --bind 127.0.0.1 0"_s);
    const QRegularExpression serving(u"Serving HTTP on 127\\.0\\.0\\.1 port (\\d+)"_s);
    QRegularExpressionMatch match;
    // The server prints this line once it is listening, so the port can be looked up as soon as
    // the text matches. The assignment keeps the match for the comparisons below.
    ASSERT_TRUE(velk::test::waitUntil([&] { return (match = serving.match(tree.shell().screen())).hasMatch(); }))
        << tree.shell().screen().toStdString();

    const QList<ProcInspector::ProcessRecord> records = ProcInspector::descendants(tree.shellPid());
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].listeningPort, match.captured(1).toInt());
    EXPECT_EQ(ProcInspector::listeningPort(records[0].pid), match.captured(1).toInt());
    EXPECT_TRUE(records[0].args.contains(u"http.server"_s));
}

TEST(ProcInspector, OnlyALiveProcessIsRunning)
{
    QProcess sleeper;
    sleeper.start(u"/usr/bin/sleep"_s, {u"1000"_s});
    ASSERT_TRUE(sleeper.waitForStarted());
    EXPECT_TRUE(ProcInspector::isRunning(qint32(sleeper.processId())));
    sleeper.kill();
    sleeper.waitForFinished();

    // An exited child its parent has not waited for yet is not running any more.
    const pid_t zombie = ::fork();
    // _exit skips the exit handlers and the buffered output that the child has copied from the
    // test program.
    if (zombie == 0)
        ::_exit(0);
    ASSERT_GT(zombie, 0);
    // Polling covers the time until the child has reached _exit. It is waited for only afterwards,
    // so its pid cannot pass to another process in between.
    EXPECT_TRUE(velk::test::waitUntil([&] { return !ProcInspector::isRunning(zombie); }));
    ::waitpid(zombie, nullptr, 0);

    // To kill(), 0 means the caller's process group and -1 every process it may signal, so these
    // two must not be taken for live processes.
    for (const qint32 pid : {0, -1, std::numeric_limits<qint32>::max()})
        EXPECT_FALSE(ProcInspector::isRunning(pid)) << pid;
}

TEST(ProcInspector, TellsAProgramReadingItsTerminalFromAShellAtItsPrompt)
{
    struct Case {
        const char* name;
        // Ends in a carriage return, which is what the Enter key sends.
        QByteArray command;
    };
    // The shell's own read, and a program that opens the terminal by its other name, as password
    // prompts do.
    const Case cases[] = {
        {"ShellRead", "read -p 'Name: ' a\r"},
        {"ProgramReadingDevTty", "python3 -c 'open(\"/dev/tty\").readline()'\r"},
    };
    // Each case needs a new shell, since the one before is still held up in its read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        velk::test::ShellOnPty shell(u"/bin/bash"_s);
        ASSERT_TRUE(shell.started());
        ASSERT_TRUE(shell.waitForPrompt());
        const int terminal = shell.terminal().pty().masterDescriptor();
        // The line editor waits for keys in a poll, not in a read.
        EXPECT_FALSE(ProcInspector::foregroundReadsTerminal(terminal));
        shell.type(c.command);
        EXPECT_TRUE(velk::test::waitUntil([&] { return ProcInspector::foregroundReadsTerminal(terminal); }));
    }
}

TEST(ProcInspector, TellsTheShellWaitingForACommandFromAProgramInFrontAndHowTheTerminalIsRead)
{
    struct Case {
        const char* name;
        QByteArray command;
        // The mode expected once the command waits for input: a line read leaves the terminal in
        // line mode, setcbreak switches that off.
        bool canonical;
    };
    // A line read by the shell itself (with a time limit it polls, as its line editor does), and a
    // program that reads key by key.
    const Case cases[] = {
        {"ShellReadsALine", "read -p 'Name: ' a\r", true},
        {"ShellReadsALineWithATimeLimit", "read -t 30 -p 'Name: ' a\r", true},
        {"ProgramReadsKeys", "python3 -c 'import sys, tty; tty.setcbreak(0); sys.stdin.read(1)'\r", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        velk::test::ShellOnPty shell(u"/bin/bash"_s);
        ASSERT_TRUE(shell.started());
        ASSERT_TRUE(shell.waitForPrompt());
        const int terminal = shell.terminal().pty().masterDescriptor();
        const qint32 pid = shell.terminal().pty().processId();
        EXPECT_TRUE(velk::test::waitUntil([&] { return ProcInspector::shellAwaitsCommand(terminal, pid, u"/bin/bash"_s); }));
        // A process whose executable is not the shell program (one that replaced the shell) is no shell.
        EXPECT_FALSE(ProcInspector::shellAwaitsCommand(terminal, pid, u"/usr/bin/zsh"_s));
        shell.type(c.command);
        // Both halves are needed: the line editor also turns line mode off at the prompt, so for
        // ProgramReadsKeys the first half can hold before python has even started.
        ASSERT_TRUE(velk::test::waitUntil([&] { return ProcInspector::terminalIsCanonical(terminal) == c.canonical &&
                                                       !ProcInspector::shellAwaitsCommand(terminal, pid, u"/bin/bash"_s); }));
    }
}
