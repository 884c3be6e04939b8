#include "ProcInspector.h"

#include <Platform/ProcFs.h>

#include <QFile>
#include <QFileInfo>
#include <QQueue>
#include <QSet>

#include <stdlib.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

namespace velk {

using platform::ProcFs;

QList<qint32> ProcInspector::allPids()
{
    return ProcFs::pids();
}

QList<ProcInspector::BasicProcessRecord> ProcInspector::basicRecords()
{
    const ProcFs::BootClock clock = ProcFs::bootClock();
    QList<BasicProcessRecord> records;
    const QList<qint32> pids = allPids();
    records.reserve(pids.size());
    for (qint32 pid : pids) {
        if (const auto stat = ProcFs::stat(pid, clock))
            records.append({pid, stat->parentPid, stat->startTime});
    }
    return records;
}

QHash<qint32, QList<ProcInspector::BasicProcessRecord>> ProcInspector::childrenByParent(
    const QList<BasicProcessRecord>& records)
{
    QHash<qint32, QList<BasicProcessRecord>> children;
    for (const BasicProcessRecord& record : records)
        children[record.parentPid].append(record);
    return children;
}

QString ProcInspector::executablePath(qint32 pid)
{
    return ProcFs::executable(pid);
}

QStringList ProcInspector::arguments(qint32 pid)
{
    return ProcFs::arguments(pid);
}

std::optional<int> ProcInspector::listeningPort(qint32 pid)
{
    return ProcFs::listeningPort(pid, ProcFs::listeningSockets());
}

bool ProcInspector::isRunning(qint32 pid)
{
    if (pid < 1)
        return false;
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The state follows the command name, which may itself hold ")" and blanks.
    const QByteArray text = file.readAll();
    const qsizetype nameEnd = text.lastIndexOf(')');
    if (nameEnd < 0 || nameEnd + 2 >= text.size())
        return false;
    const char state = text.at(nameEnd + 2);
    return state != 'Z' && state != 'X';
}

QStringList ProcInspector::foregroundPrograms(int terminalDescriptor, qint32 shellPid, const QString& shellProgram)
{
    const pid_t group = ::tcgetpgrp(terminalDescriptor);
    if (group <= 0)
        return {};
    const ProcFs::BootClock clock = ProcFs::bootClock();
    QList<qint32> members;
    for (qint32 pid : allPids()) {
        const auto stat = ProcFs::stat(pid, clock);
        if (stat && stat->processGroup == group)
            pid == group ? members.prepend(pid) : members.append(pid);
    }
    const QString shell = QFileInfo(shellProgram).canonicalFilePath();
    QStringList names;
    for (qint32 pid : members) {
        const QString executable = ProcFs::executable(pid);
        if (pid == shellPid && (shellProgram.isEmpty() || QFileInfo(executable).canonicalFilePath() == shell))
            continue;
        // The name the program gave itself, as ps shows it; the executable's when it gave none.
        const QStringList arguments = ProcFs::arguments(pid);
        QString name = QFileInfo(arguments.value(0)).fileName();
        if (name.isEmpty())
            name = QFileInfo(executable).fileName();
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

qint32 ProcInspector::foregroundGroup(int terminalDescriptor)
{
    const pid_t group = ::tcgetpgrp(terminalDescriptor);
    return group > 0 ? group : 0;
}

namespace {

// The process sleeps in read(2) or readv(2) on a descriptor that is the terminal, or /dev/tty (a
// password prompt opens that: for a process of the terminal's foreground group, it is this terminal).
// /proc/<pid>/syscall names the call a sleeping process is in and its arguments ("running" while it
// runs).
bool sleepsReading(qint32 pid, const QString& terminalPath)
{
    QFile file(QStringLiteral("/proc/%1/syscall").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> fields = file.readLine().simplified().split(' ');
    if (fields.size() < 2)
        return false;
    bool numbered = false;
    const long call = fields.at(0).toLong(&numbered);
    if (!numbered || (call != SYS_read && call != SYS_readv))
        return false;
    bool parsed = false;
    const qulonglong descriptor = fields.at(1).toULongLong(&parsed, 16);
    if (!parsed)
        return false;
    const QString target = QFileInfo(QStringLiteral("/proc/%1/fd/%2").arg(pid).arg(descriptor)).symLinkTarget();
    return !target.isEmpty() && (target == terminalPath || target == QStringLiteral("/dev/tty"));
}

// The call a sleeping process is in, by /proc/<pid>/syscall; none while it runs or cannot be read.
std::optional<long> sleepingCall(qint32 pid)
{
    QFile file(QStringLiteral("/proc/%1/syscall").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> fields = file.readLine().simplified().split(' ');
    bool numbered = false;
    const long call = fields.value(0).toLong(&numbered);
    return numbered ? std::optional(call) : std::nullopt;
}

} // namespace

bool ProcInspector::terminalIsCanonical(int terminalDescriptor)
{
    termios modes{};
    return ::tcgetattr(terminalDescriptor, &modes) == 0 && (modes.c_lflag & ICANON) != 0;
}

bool ProcInspector::shellAwaitsCommand(int terminalDescriptor, qint32 shellPid, const QString& shellProgram)
{
    if (shellPid <= 0 || foregroundGroup(terminalDescriptor) != shellPid)
        return false;
    const std::optional<long> call = sleepingCall(shellPid);
    const bool polls = call && (*call == SYS_poll || *call == SYS_ppoll || *call == SYS_select ||
                                *call == SYS_pselect6 || *call == SYS_epoll_wait || *call == SYS_epoll_pwait);
    // A read with a time limit polls too, but for a whole line: the line editor takes key by key.
    return polls && !terminalIsCanonical(terminalDescriptor) &&
           QFileInfo(ProcFs::executable(shellPid)).canonicalFilePath() == QFileInfo(shellProgram).canonicalFilePath();
}

bool ProcInspector::foregroundReadsTerminal(int terminalDescriptor)
{
    const qint32 group = foregroundGroup(terminalDescriptor);
    char name[128] = {};
    if (group == 0 || ::ptsname_r(terminalDescriptor, name, sizeof name) != 0)
        return false;
    const QString terminalPath = QString::fromLocal8Bit(name);
    // The group's leader is the program the shell started, and mostly the one that reads.
    if (sleepsReading(group, terminalPath))
        return true;
    const ProcFs::BootClock clock = ProcFs::bootClock();
    for (qint32 pid : allPids()) {
        if (pid == group)
            continue;
        const auto stat = ProcFs::stat(pid, clock);
        if (stat && stat->processGroup == group && sleepsReading(pid, terminalPath))
            return true;
    }
    return false;
}

QList<ProcInspector::ProcessRecord> ProcInspector::descendants(qint32 root)
{
    const QList<BasicProcessRecord> table = basicRecords();
    if (table.isEmpty())
        return {};
    const auto children = childrenByParent(table);

    // The seen set keeps the root out of the result and ends any cycle a racing table could show.
    QList<BasicProcessRecord> order;
    QQueue<qint32> queue;
    QSet<qint32> seen{root};
    queue.enqueue(root);
    while (!queue.isEmpty()) {
        const auto found = children.constFind(queue.dequeue());
        if (found == children.constEnd())
            continue;
        for (const BasicProcessRecord& child : *found) {
            if (seen.contains(child.pid))
                continue;
            seen.insert(child.pid);
            order.append(child);
            queue.enqueue(child.pid);
        }
    }
    if (order.isEmpty())
        return {};

    // The socket tables list every connection on the host and cost more to read than the rest of a
    // small tree, so they are read once, and only when some descendant holds a socket.
    std::optional<ProcFs::ListeningSockets> sockets;
    QList<ProcessRecord> records;
    records.reserve(order.size());
    for (const BasicProcessRecord& basic : order) {
        const QList<quint64> inodes = ProcFs::socketInodes(basic.pid);
        if (!inodes.isEmpty() && !sockets)
            sockets = ProcFs::listeningSockets();
        records.append({basic.pid, basic.parentPid, ProcFs::executable(basic.pid), ProcFs::arguments(basic.pid),
                        basic.startTime,
                        inodes.isEmpty() ? std::nullopt : ProcFs::firstListeningPort(inodes, *sockets)});
    }
    return records;
}

} // namespace velk
