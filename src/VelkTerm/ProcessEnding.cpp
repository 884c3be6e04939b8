#include "ProcessEnding.h"

#include <QByteArray>
#include <QFile>

namespace velk::term {

namespace {

// The kernel's mark on a task that has begun to exit (include/linux/sched.h).
constexpr unsigned long exitingFlag = 0x4;

} // namespace

bool isEnding(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return true;
    const QByteArray line = stat.readAll();
    // "pid (name) state ppid pgrp session tty tpgid flags ...": the name may hold anything.
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return true;
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    if (fields.size() < 7)
        return true;
    const QByteArray& state = fields[0];
    return state == "Z" || state == "X" || (fields[6].toULong() & exitingFlag) != 0;
}

} // namespace velk::term
