/*
 * Turns the text and links under /proc into process and socket data. Readers fetch raw bytes with
 * readWhole or readLink and hand them to parsers, so a failed read arrives as empty bytes and ends
 * as an absent value, a default or an empty container. To find listening ports, a caller takes one
 * table from listeningSockets and passes it to listeningPort for each process, which matches the
 * two by socket inode. Nothing is kept between calls.
 */
#include "ProcFs.h"

#include <algorithm>
#include <cerrno>
#include <charconv>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

namespace velk::platform {

namespace {

// Fields after the command name, up to the start time; the rest of the line is not read.
constexpr int maxFieldsAfterComm = 20;
constexpr int startTimeIndexAfterComm = 19; // field 22 of stat, counted from the state (field 3)
// Index 0 is field 3 of stat, so this is field 4 and the process group is field 5.
constexpr int parentIndexAfterComm = 1;
constexpr int processGroupIndexAfterComm = 2;
constexpr QByteArrayView deletedSuffix = " (deleted)";
constexpr QByteArrayView socketPrefix = "socket:[";
constexpr QByteArrayView tcpListenState = "0A";

// /proc files report a size of 0, so read until end of file instead of trusting fstat.
QByteArray readWhole(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray bytes;
    qsizetype used = 0;
    bytes.resize(4096);
    for (;;) {
        // Growing a full buffer keeps the requested size above zero; a read of zero bytes would
        // return 0 and pass for the end of the file.
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t got = ::read(fd, bytes.data() + used, size_t(bytes.size() - used));
        if (got < 0 && errno == EINTR)
            continue;
        // An error ends the loop just as the end of the file does, keeping the bytes read so far.
        if (got <= 0)
            break;
        used += got;
    }
    ::close(fd);
    bytes.truncate(used);
    return bytes;
}

QByteArray readLink(int dirFd, const char* name)
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlinkat(dirFd, name, buffer, sizeof buffer);
    if (length <= 0)
        return {};
    // readlinkat writes no terminating zero, so the length has to come from its result.
    return QByteArray(buffer, length);
}

template <class T>
std::optional<T> parseNumber(QByteArrayView text, int base = 10)
{
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value, base);
    // The whole text must be the number: from_chars alone would accept "12a" as 12. Overflow of T
    // is reported through `error` and gives nothing as well.
    if (error != std::errc() || ptr != end || text.isEmpty())
        return std::nullopt;
    return value;
}

// Splits at runs of spaces, as the kernel pads its tables; stops after `limit` fields.
QList<QByteArrayView> fields(QByteArrayView line, int limit)
{
    // The views point into the caller's bytes, which must outlive the list.
    QList<QByteArrayView> result;
    qsizetype i = 0;
    while (i < line.size() && result.size() < limit) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const qsizetype start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start)
            result.append(line.sliced(start, i - start));
    }
    return result;
}

QByteArray procPath(qint32 pid, const char* leaf)
{
    QByteArray path("/proc/");
    path.append(QByteArray::number(pid));
    path.append('/');
    path.append(leaf);
    return path;
}

} // namespace

QList<qint32> ProcFs::pids()
{
    QList<qint32> result;
    DIR* dir = ::opendir("/proc");
    if (!dir)
        return result;
    while (const dirent* entry = ::readdir(dir)) {
        // Entries such as "self" or "stat" do not parse as numbers, which leaves the process
        // directories.
        if (const auto pid = parseNumber<qint32>(QByteArrayView(entry->d_name)); pid && *pid > 0)
            result.append(*pid);
    }
    ::closedir(dir);
    return result;
}

ProcFs::BootClock ProcFs::bootClock()
{
    BootClock clock;
    clock.bootTimeSeconds = parseBootTime(readWhole("/proc/stat")).value_or(0);
    // sysconf gives -1 on failure; the default rate then stays, so parseStat still has a positive
    // divisor.
    if (const long ticks = ::sysconf(_SC_CLK_TCK); ticks > 0)
        clock.ticksPerSecond = ticks;
    return clock;
}

std::optional<ProcFs::Stat> ProcFs::stat(qint32 pid, const BootClock& clock)
{
    // The bytes are a temporary that lives until parseStat returns, which is enough because Stat
    // holds only numbers and no views.
    return parseStat(readWhole(procPath(pid, "stat").constData()), clock);
}

QString ProcFs::executable(qint32 pid)
{
    QByteArray path = readLink(AT_FDCWD, procPath(pid, "exe").constData());
    if (path.endsWith(deletedSuffix))
        path.chop(deletedSuffix.size());
    return QString::fromUtf8(path);
}

QStringList ProcFs::arguments(qint32 pid)
{
    return parseCmdline(readWhole(procPath(pid, "cmdline").constData()));
}

ProcFs::ListeningSockets ProcFs::listeningSockets()
{
    ListeningSockets sockets;
    parseTcpTable(readWhole("/proc/net/tcp"), sockets);
    // Both tables can share one hash because the inode identifies the socket in either. A missing
    // tcp6 table reads as empty and adds nothing.
    parseTcpTable(readWhole("/proc/net/tcp6"), sockets);
    return sockets;
}

QList<quint64> ProcFs::socketInodes(qint32 pid)
{
    QList<quint64> inodes;
    const int dirFd = ::open(procPath(pid, "fd").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return inodes;
    // On success the stream owns dirFd and closedir closes it, so only the failure path closes it
    // by hand. The stream must stay open until the links below are read, as they are resolved
    // against dirFd.
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return inodes;
    }
    QList<int> descriptors;
    while (const dirent* entry = ::readdir(dir)) {
        if (const auto fd = parseNumber<int>(QByteArrayView(entry->d_name)))
            descriptors.append(*fd);
    }
    // readdir promises no order. Sorting as numbers puts descriptor 9 before 10, which sorting the
    // names as text would not.
    std::sort(descriptors.begin(), descriptors.end());
    for (int fd : descriptors) {
        // A descriptor that is no socket, or that was closed since the listing, gives no inode and
        // is skipped.
        if (const auto inode = parseSocketLink(readLink(dirFd, QByteArray::number(fd).constData())))
            inodes.append(*inode);
    }
    ::closedir(dir);
    return inodes;
}

std::optional<int> ProcFs::firstListeningPort(const QList<quint64>& inodes, const ListeningSockets& sockets)
{
    // The order of `inodes` decides which port wins, not the order of the hash.
    for (quint64 inode : inodes) {
        if (const auto found = sockets.constFind(inode); found != sockets.constEnd())
            return *found;
    }
    return std::nullopt;
}

std::optional<int> ProcFs::listeningPort(qint32 pid, const ListeningSockets& sockets)
{
    // Nothing listens anywhere: no descriptor can match, so the descriptor table is not walked.
    if (sockets.isEmpty())
        return std::nullopt;
    return firstListeningPort(socketInodes(pid), sockets);
}

std::optional<ProcFs::Stat> ProcFs::parseStat(QByteArrayView text, const BootClock& clock)
{
    // The command name sits in parentheses and may itself hold spaces and parentheses, so the
    // fields are counted from the last ')'.
    const qsizetype open = text.indexOf('(');
    const qsizetype close = text.lastIndexOf(')');
    // At least one character must precede '(' to hold the pid. A missing ')' gives -1, which the
    // second test catches.
    if (open < 1 || close < open)
        return std::nullopt;
    const auto pid = parseNumber<qint32>(text.first(open).trimmed());
    const QList<QByteArrayView> rest = fields(text.sliced(close + 1).trimmed(), maxFieldsAfterComm);
    // A line cut short is refused here, before the fixed indexes below are used.
    if (!pid || rest.size() <= startTimeIndexAfterComm)
        return std::nullopt;
    const auto parentPid = parseNumber<qint32>(rest[parentIndexAfterComm]);
    const auto processGroup = parseNumber<qint32>(rest[processGroupIndexAfterComm]);
    const auto startTicks = parseNumber<quint64>(rest[startTimeIndexAfterComm]);
    if (!parentPid || !processGroup || !startTicks || clock.ticksPerSecond <= 0)
        return std::nullopt;
    // Whole seconds only: 12345 ticks at 100 per second give 123, so a boot time of 1000000 yields
    // a start at 1000123.
    const qint64 secondsAfterBoot = qint64(*startTicks / quint64(clock.ticksPerSecond));
    return Stat{*pid, *parentPid,
                std::chrono::sys_seconds(std::chrono::seconds(clock.bootTimeSeconds + secondsAfterBoot)), *processGroup};
}

std::optional<qint64> ProcFs::parseBootTime(QByteArrayView procStat)
{
    constexpr QByteArrayView key = "btime ";
    // The leading newline in the search makes the key match only at the start of a line.
    qsizetype at = procStat.startsWith(key) ? 0 : procStat.indexOf("\nbtime ");
    if (at < 0)
        return std::nullopt;
    // Steps from the newline onto the key. In "cpu 1\nbtime 170\n" the match is at 5, so the key
    // starts at 6 and the number runs from 12 up to 15.
    if (at > 0)
        ++at;
    const qsizetype start = at + key.size();
    qsizetype end = procStat.indexOf('\n', start);
    if (end < 0)
        end = procStat.size();
    return parseNumber<qint64>(procStat.sliced(start, end - start).trimmed());
}

QStringList ProcFs::parseCmdline(QByteArrayView bytes)
{
    QStringList args;
    // Without this, the loop below would return one empty argument for empty input.
    if (bytes.isEmpty())
        return args;
    // Each argument ends with a zero byte; a process that rewrote its title may leave the last
    // one unterminated, and inner empty arguments stay.
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    qsizetype start = 0;
    for (;;) {
        // For "ls\0\0-l\0" the final zero is already gone, and the pieces are "ls", an empty
        // argument and "-l".
        const qsizetype end = bytes.indexOf('\0', start);
        if (end < 0) {
            args.append(QString::fromUtf8(bytes.sliced(start)));
            return args;
        }
        args.append(QString::fromUtf8(bytes.sliced(start, end - start)));
        start = end + 1;
    }
}

void ProcFs::parseTcpTable(QByteArrayView text, ListeningSockets& into)
{
    // Columns: sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode. The first
    // line is the header. The local address ends in ":PORT", four hex digits in host order.
    qsizetype lineStart = text.indexOf('\n');
    // lineStart is the newline before a row, so starting at the first one skips the header, and
    // text without a newline has no rows.
    while (lineStart >= 0 && lineStart < text.size()) {
        qsizetype lineEnd = text.indexOf('\n', lineStart + 1);
        if (lineEnd < 0)
            lineEnd = text.size();
        // The inode is the tenth column, so the rest of the row need not be split.
        const QList<QByteArrayView> columns = fields(text.sliced(lineStart + 1, lineEnd - lineStart - 1), 10);
        lineStart = lineEnd;
        if (columns.size() < 10 || columns[3] != tcpListenState)
            continue;
        const QByteArrayView local = columns[1];
        const qsizetype colon = local.lastIndexOf(':');
        if (colon < 0)
            continue;
        // For "0100007F:1F90" the digits after the colon are 1F90, which is port 8080.
        const auto port = parseNumber<int>(local.sliced(colon + 1), 16);
        const auto inode = parseNumber<quint64>(columns[9]);
        if (port && *port != 0 && inode && *inode != 0)
            into.insert(*inode, *port);
    }
}

std::optional<quint64> ProcFs::parseSocketLink(QByteArrayView link)
{
    // The prefix ends in '[', so it cannot share its last character with the closing bracket, and
    // the length below is never negative. "socket:[]" leaves empty text, which parseNumber
    // refuses.
    if (!link.startsWith(socketPrefix) || !link.endsWith(']'))
        return std::nullopt;
    return parseNumber<quint64>(link.sliced(socketPrefix.size(), link.size() - socketPrefix.size() - 1));
}

} // namespace velk::platform
