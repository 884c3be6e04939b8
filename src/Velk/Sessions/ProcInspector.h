#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace velk {

// The process table as the server detector needs it: who is below a terminal's shell, what each
// process runs, and which port it listens on. Reads /proc afresh on every call, keeps nothing,
// and may run on any thread; whatever cannot be read is simply missing or empty.
class ProcInspector {
public:
    struct BasicProcessRecord {
        qint32 pid = 0;
        qint32 parentPid = 0;
        std::chrono::sys_seconds startTime{}; // whole seconds since 1970

        friend bool operator==(const BasicProcessRecord&, const BasicProcessRecord&) = default;
    };

    struct ProcessRecord {
        qint32 pid = 0;
        qint32 parentPid = 0;
        QString executable; // empty when it cannot be read
        QStringList args; // argv, the program name first; empty when it cannot be read
        std::chrono::sys_seconds startTime{};
        std::optional<int> listeningPort; // of the first listening TCP socket in descriptor order

        friend bool operator==(const ProcessRecord&, const ProcessRecord&) = default;
    };

    ProcInspector() = delete;

    static QList<qint32> allPids();
    // One record per readable process, in the order of allPids().
    static QList<BasicProcessRecord> basicRecords();
    // Each parent's children in input order.
    static QHash<qint32, QList<BasicProcessRecord>> childrenByParent(const QList<BasicProcessRecord>& records);
    static QString executablePath(qint32 pid);
    static QStringList arguments(qint32 pid);
    static std::optional<int> listeningPort(qint32 pid);
    // The process exists and has not exited (a zombie waiting for its parent has).
    static bool isRunning(qint32 pid);
    // The names of the programs in the terminal's foreground process group, the group's leader
    // first, each once; empty while the shell itself is in the foreground. A shell started to
    // replace itself with a command (exec) passes the path it was started from, and counts as a
    // program once its executable is another; an empty path means the shell's process is always
    // the shell.
    static QStringList foregroundPrograms(int terminalDescriptor, qint32 shellPid, const QString& shellProgram);
    // The terminal's foreground process group; 0 when it has none or the terminal is gone.
    static qint32 foregroundGroup(int terminalDescriptor);
    // A process of the terminal's foreground group sleeps in a read of the terminal itself: it waits
    // for a line or a key from the user. A shell's line editor waits in a poll instead, and a process
    // Velk may not inspect counts as not reading.
    static bool foregroundReadsTerminal(int terminalDescriptor);
    // The terminal is in canonical mode: a program reading it gets whole lines, sent by Enter.
    static bool terminalIsCanonical(int terminalDescriptor);
    // The shell holds the terminal's foreground and sleeps in a poll with the terminal out of canonical
    // mode: its line editor waits for a command, and no program it started is in front. A program that replaced the shell (exec), whose
    // executable is no longer the shell program, is not the shell.
    static bool shellAwaitsCommand(int terminalDescriptor, qint32 shellPid, const QString& shellProgram);
    // Breadth-first, the root excluded; empty for a root that is gone or childless. The socket
    // tables are read once for the whole tree.
    static QList<ProcessRecord> descendants(qint32 root);
};

} // namespace velk
