#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace velk::platform {

// Reads the kernel's process table from /proc: identifiers, parents, start times, executables,
// argument vectors and listening TCP sockets. Stateless and callable from any thread; a process
// that vanishes or is closed to us reads as absent or empty, never as an error.
class ProcFs {
public:
    struct Stat {
        qint32 pid = 0;
        qint32 parentPid = 0;
        // Seconds since 1970, the fraction dropped.
        std::chrono::sys_seconds startTime{};
        qint32 processGroup = 0;

        friend bool operator==(const Stat&, const Stat&) = default;
    };

    // What turns a start time in clock ticks since boot into a wall-clock time. Read once per table
    // walk rather than once per process.
    struct BootClock {
        qint64 bootTimeSeconds = 0; // "btime" of /proc/stat
        qint64 ticksPerSecond = 100;
    };

    // Socket inode to local port, for TCP sockets (IPv4 and IPv6) in the listening state.
    using ListeningSockets = QHash<quint64, int>;

    // The identifiers of all processes (thread-group leaders), in /proc's order.
    static QList<qint32> pids();
    static BootClock bootClock();
    static std::optional<Stat> stat(qint32 pid, const BootClock& clock);
    // The path of the executable image, without the " (deleted)" the kernel appends when the file
    // was removed or replaced; empty when it cannot be read (another user's process, a kernel thread).
    static QString executable(qint32 pid);
    // argv, the program name first; empty for zombies, kernel threads and unreadable processes.
    static QStringList arguments(qint32 pid);
    // Reads /proc/net/tcp and /proc/net/tcp6 once; every process of a scan is matched against it.
    // The tables list every connection on the host, so a scan reads them only when it has to.
    static ListeningSockets listeningSockets();
    // The inodes of the process's sockets, in descriptor order.
    static QList<quint64> socketInodes(qint32 pid);
    // The port of the first of `inodes` that is listening.
    static std::optional<int> firstListeningPort(const QList<quint64>& inodes, const ListeningSockets& sockets);
    // The local port of the process's first listening TCP socket, in descriptor order.
    static std::optional<int> listeningPort(qint32 pid, const ListeningSockets& sockets);

    // The parsers, apart so odd kernel text can be checked without a process that produces it.
    static std::optional<Stat> parseStat(QByteArrayView text, const BootClock& clock);
    static std::optional<qint64> parseBootTime(QByteArrayView procStat);
    static QStringList parseCmdline(QByteArrayView bytes);
    static void parseTcpTable(QByteArrayView text, ListeningSockets& into);
    // The inode of a descriptor's link text "socket:[12345]".
    static std::optional<quint64> parseSocketLink(QByteArrayView link);
};

} // namespace velk::platform
