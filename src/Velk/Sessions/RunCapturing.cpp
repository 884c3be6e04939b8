#include "RunCapturing.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringDecoder>

#include <csignal>
#include <mutex>
#include <set>

#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// The tools running now, each by a descriptor of its process: unlike its number, which the
// system may give to another process once the tool has been reaped, the descriptor only ever
// reaches that one process.
struct RunningTools {
    std::mutex mutex;
    std::set<int> processes;
    bool ended = false;
};

// Called directly: glibc's own declarations of these two lack C linkage in C++.
int openProcess(pid_t process)
{
    return int(::syscall(SYS_pidfd_open, process, 0));
}

void killProcess(int process)
{
    ::syscall(SYS_pidfd_send_signal, process, SIGKILL, nullptr, 0);
}

// Never destroyed: a run may still be returning as the process's statics go.
RunningTools& runningTools()
{
    static auto* tools = new RunningTools;
    return *tools;
}

// Holds the running tool among those ended at quit, for as long as its run waits on it.
class RunningTool {
public:
    explicit RunningTool(qint64 processId)
        : m_process(openProcess(pid_t(processId)))
    {
        if (m_process < 0)
            return;
        RunningTools& tools = runningTools();
        const std::lock_guard lock(tools.mutex);
        if (tools.ended)
            killProcess(m_process);
        else
            tools.processes.insert(m_process);
    }

    ~RunningTool()
    {
        if (m_process < 0)
            return;
        {
            RunningTools& tools = runningTools();
            const std::lock_guard lock(tools.mutex);
            tools.processes.erase(m_process);
        }
        ::close(m_process);
    }

    RunningTool(const RunningTool&) = delete;
    RunningTool& operator=(const RunningTool&) = delete;

private:
    int m_process;
};

bool toolsEnded()
{
    RunningTools& tools = runningTools();
    const std::lock_guard lock(tools.mutex);
    return tools.ended;
}

} // namespace

void endAllTools()
{
    RunningTools& tools = runningTools();
    const std::lock_guard lock(tools.mutex);
    tools.ended = true;
    for (const int process : tools.processes)
        killProcess(process);
}

std::optional<QString> runCapturing(const QString& executable, const QStringList& args, const QString& cwd,
                                    std::chrono::milliseconds timeout)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"NO_COLOR"_s, u"1"_s);
    environment.insert(u"GH_NO_UPDATE_NOTIFIER"_s, u"1"_s);

    QProcess process;
    process.setProgram(executable);
    process.setArguments(args);
    process.setWorkingDirectory(cwd);
    process.setProcessEnvironment(environment);
    // Nothing may wait for an answer on our standard input, and error text is not read.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());

    if (toolsEnded())
        return std::nullopt;
    const QDeadlineTimer deadline(timeout);
    process.start();
    if (!process.waitForStarted(int(deadline.remainingTime())))
        return std::nullopt;
    {
        const RunningTool running(process.processId());
        // waitForFinished drains standard output while it waits, so a chatty tool cannot block on a
        // full pipe.
        if (!process.waitForFinished(int(qMax<qint64>(deadline.remainingTime(), 0)))) {
            process.kill();
            process.waitForFinished();
            return std::nullopt;
        }
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(process.readAllStandardOutput());
    if (decoder.hasError())
        return std::nullopt;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace velk
