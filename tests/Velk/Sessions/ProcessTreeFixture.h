#pragma once

#include <Velk/Sessions/ProcInspector.h>

#include <support/ShellOnPty.h>
#include <support/WaitUntil.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>

namespace velk::test {

// A real shell on a pseudo-terminal to start process trees in, and a folder for copies of system
// programs under the names the classifiers look for. Everything below the shell is killed at the end,
// background jobs included, so no test leaves a sleeper behind.
class ProcessTreeFixture {
public:
    explicit ProcessTreeFixture(const QString& shell = QStringLiteral("/bin/sh"))
        : m_shell(shell)
    {
    }
    ~ProcessTreeFixture()
    {
        for (const ProcInspector::ProcessRecord& record : ProcInspector::descendants(shellPid()))
            ::kill(record.pid, SIGKILL);
    }

    bool start() { return m_shell.started() && m_shell.waitForPrompt(); }
    qint32 shellPid() { return qint32(m_shell.terminal().pty().processId()); }
    ShellOnPty& shell() { return m_shell; }
    void run(const QString& command) { m_shell.type(QString(command + u'\n').toUtf8()); }

    // A copy of `program` named `name`; /proc then shows that name as the executable.
    QString copyOf(const QString& program, const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QFile::copy(QFileInfo(program).canonicalFilePath(), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // Until a process below the shell runs each of `names`: a forked child shows its parent's
    // program until its exec.
    bool waitForPrograms(const QStringList& names)
    {
        return waitUntil([&] {
            QStringList running;
            for (const ProcInspector::ProcessRecord& record : ProcInspector::descendants(shellPid()))
                running.append(QFileInfo(record.executable).fileName());
            return std::all_of(names.begin(), names.end(), [&](const QString& name) { return running.contains(name); });
        });
    }

private:
    QTemporaryDir m_dir;
    ShellOnPty m_shell;
};

} // namespace velk::test
