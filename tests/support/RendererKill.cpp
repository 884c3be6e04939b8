#include "RendererKill.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <csignal>
#include <unistd.h>

namespace velk::test {

namespace {

// The parent of each running process.
QMap<int, int> parents()
{
    QMap<int, int> parentOf;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isProcess = false;
        const int pid = entry.toInt(&isProcess);
        if (!isProcess)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parentOf.insert(pid, fields.at(1).toInt());
    }
    return parentOf;
}

bool descendsFrom(int pid, int ancestor, const QMap<int, int>& parentOf)
{
    for (int current = parentOf.value(pid, 0); current > 1; current = parentOf.value(current, 0)) {
        if (current == ancestor)
            return true;
    }
    return false;
}

} // namespace

QList<int> rendererProcesses()
{
    const QMap<int, int> parentOf = parents();
    QList<int> renderers;
    for (auto it = parentOf.begin(); it != parentOf.end(); ++it) {
        if (!descendsFrom(it.key(), getpid(), parentOf))
            continue;
        // The engine rewrites its processes' titles into one line: the words are apart by spaces or
        // by the ends of the original arguments.
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(it.key()));
        if (commandLine.open(QIODevice::ReadOnly)
            && commandLine.readAll().replace('\0', ' ').split(' ').contains("--type=renderer"))
            renderers.append(it.key());
    }
    return renderers;
}

int killRenderers()
{
    const QList<int> renderers = rendererProcesses();
    for (int pid : renderers)
        ::kill(pid, SIGKILL);
    return int(renderers.size());
}

} // namespace velk::test
