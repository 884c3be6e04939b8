/*
 * Starts the command line tool as a child process with a controlled environment and collects its
 * exit code and output. start hands back a running process so that a test can act while the tool
 * waits, finish collects its result, and run does both in turn. The session variables and the
 * launcher are read at start, so they have to be set before it.
 */
#include "VelkToolRunner.h"

#include <support/WaitUntil.h>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk::test {

VelkToolRunner::VelkToolRunner(QString toolPath)
    : m_toolPath(std::move(toolPath))
    , m_environment(QProcessEnvironment::systemEnvironment())
{
    // The copied environment may come from a shell that has these variables, so a new runner
    // begins outside a session.
    clearSession();
}

void VelkToolRunner::setSession(const QString& sessionId, const QString& runDir)
{
    m_environment.insert(u"VELK_SESSION"_s, sessionId);
    m_environment.insert(u"VELK_RUN_DIR"_s, runDir);
}

void VelkToolRunner::clearSession()
{
    m_environment.remove(u"VELK_SESSION"_s);
    m_environment.remove(u"VELK_RUN_DIR"_s);
}

std::unique_ptr<QProcess> VelkToolRunner::start(const QStringList& arguments, const QString& workingDirectory,
                                                const QByteArray& input) const
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(m_environment);
    if (!workingDirectory.isEmpty())
        process->setWorkingDirectory(workingDirectory);
    // With a launcher, the tool's path becomes an argument: faketime with "-f" and "+0 x10000"
    // runs as faketime -f "+0 x10000" <tool> <arguments>.
    if (m_launcher.isEmpty())
        process->start(m_toolPath, arguments);
    else
        process->start(m_launcher.first(), m_launcher.mid(1) + QStringList{m_toolPath} + arguments);
    process->waitForStarted();
    process->write(input);
    // Closing takes effect after the input is written. Without it, a tool that reads standard
    // input would wait for more instead of reaching the end.
    process->closeWriteChannel();
    return process;
}

VelkToolRunner::Result VelkToolRunner::finish(QProcess& process)
{
    waitUntil([&] { return process.state() == QProcess::NotRunning; }, 60s);
    Result result;
    // -1 stands both for a process still running after 60 seconds and for one ended by a signal,
    // so neither passes for an exit code of the tool.
    result.exitCode = process.exitStatus() == QProcess::NormalExit && process.state() == QProcess::NotRunning
        ? process.exitCode()
        : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

VelkToolRunner::Result VelkToolRunner::run(const QStringList& arguments, const QString& workingDirectory,
                                           const QByteArray& input) const
{
    auto process = start(arguments, workingDirectory, input);
    return finish(*process);
}

} // namespace velk::test
