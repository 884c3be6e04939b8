#include "Pty.h"

#include "Log.h"
#include "ProcessEnding.h"
#include "PtyReader.h"
#include "TerminalShells.h"

#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace velk::term {

namespace {

constexpr qsizetype readChunkBytes = 64 * 1024;
// Output still buffered when the child exits is drained up to this much before finished fires.
constexpr qsizetype finalDrainBytes = 4 * 1024 * 1024;
constexpr auto killGrace = 2s;
constexpr auto destructorGrace = 100ms;
constexpr auto exitPollInterval = 100ms;

winsize windowSize(int rows, int columns, int pixelWidth, int pixelHeight)
{
    return {static_cast<unsigned short>(std::max(rows, 1)), static_cast<unsigned short>(std::max(columns, 1)),
            static_cast<unsigned short>(std::max(pixelWidth, 0)), static_cast<unsigned short>(std::max(pixelHeight, 0))};
}

struct CStringList {
    explicit CStringList(const QList<QByteArray>& items)
        : storage(items)
    {
        for (QByteArray& item : storage)
            pointers.push_back(item.data());
        pointers.push_back(nullptr);
    }
    QList<QByteArray> storage;
    std::vector<char*> pointers;
};

// Every Pty of the process, for ending their children together. GUI thread.
std::vector<Pty*>& everyPty()
{
    static std::vector<Pty*> ptys;
    return ptys;
}

// Hangs up every process group of the sessions `leaders` lead but their own: the jobs a shell would
// hang up itself as it ends, for shells killed before they could.
void hangUpJobsOfSessions(const std::vector<pid_t>& leaders)
{
    DIR* processes = opendir("/proc");
    if (!processes)
        return;
    while (const dirent* entry = readdir(processes)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        QFile stat(QStringLiteral("/proc/") + QString::fromLatin1(entry->d_name) + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // After the command's name, which may hold anything: state, parent, group, session.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 4 || std::find(leaders.begin(), leaders.end(), fields[3].toInt()) == leaders.end())
            continue;
        const pid_t group = fields[2].toInt();
        if (group > 0 && group != fields[3].toInt()) {
            kill(-group, SIGHUP);
            kill(-group, SIGCONT);
        }
    }
    closedir(processes);
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int openPidfd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    Q_UNUSED(pid);
    errno = ENOSYS;
    return -1;
#endif
}

// The child shares Velk's memory until it runs the program: a fork would copy the page tables of
// Velk's whole address space (milliseconds at every new tab, and more as scrollback grows) and leave
// Velk copy-on-write faults to pay afterwards.
int spawnOnTerminal(const char* terminalPath, const char* directory, char* const* argv, char* const* envp,
                    pid_t* pid)
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The new session's leader opening a terminal (without O_NOCTTY) makes it its controlling one.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, terminalPath, O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
    if (directory[0] != '\0')
        posix_spawn_file_actions_addchdir_np(&actions, directory);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    const int error = posix_spawn(pid, argv[0], &actions, &attributes, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error;
}

} // namespace

Pty::Pty(QObject* parent)
    : QObject(parent)
{
    everyPty().push_back(this);
}

Pty::~Pty()
{
    std::erase(everyPty(), this);
    if (m_pid > 0) {
        TerminalShells::remove(m_pid);
        closeMaster();
        killGroup(SIGHUP);
        killGroup(SIGCONT);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + destructorGrace;
        pid_t result = 0;
        while ((result = waitpid(m_pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            usleep(2000);
        if (result == 0) {
            // Killed, the shell cannot hang up its jobs as it would on its way out.
            hangUpJobsOfSessions({m_pid});
            killGroup(SIGKILL);
            kill(m_pid, SIGKILL);
            // A child stuck in the kernel (reading a file on a mount that stopped answering) ends
            // only when the kernel lets it: it is reaped whenever that is, never waited for here.
            std::thread([pid = m_pid] {
                int ended = 0;
                while (waitpid(pid, &ended, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        }
    }
    closeMaster();
    if (m_pidfd >= 0)
        close(m_pidfd);
}

Expected<void, QString> Pty::start(const LaunchOptions& options)
{
    if (m_pid > 0)
        return unexpected(QStringLiteral("a process is already running"));

    QString program = options.program;
    if (!program.contains(QLatin1Char('/')))
        program = QStandardPaths::findExecutable(program);
    if (program.isEmpty())
        return unexpected(QStringLiteral("cannot find %1").arg(options.program));

    QList<QByteArray> arguments{QFile::encodeName(program)};
    for (const QString& argument : options.arguments)
        arguments.append(argument.toLocal8Bit());
    QList<QByteArray> environment;
    for (const QString& entry : options.environment)
        environment.append(entry.toLocal8Bit());
    const CStringList argv(arguments);
    const CStringList envp(environment);
    const QByteArray directory = QFile::encodeName(options.workingDirectory);

    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return unexpected(QStringLiteral("cannot open a pseudo-terminal: %1").arg(errorText(errno)));
    char slaveName[128];
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, slaveName, sizeof slaveName) != 0) {
        const int error = errno;
        close(master);
        return unexpected(QStringLiteral("cannot set up the pseudo-terminal: %1").arg(errorText(error)));
    }
    const int slave = open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        const int error = errno;
        close(master);
        return unexpected(QStringLiteral("cannot open %1: %2").arg(QString::fromLocal8Bit(slaveName), errorText(error)));
    }
    termios modes;
    if (tcgetattr(slave, &modes) == 0) {
        // Line editing in cooked mode then erases whole UTF-8 characters.
        modes.c_iflag |= IUTF8;
        tcsetattr(slave, TCSANOW, &modes);
    }
    // The pixel size too: a later resize that only adds it would send the program a SIGWINCH.
    winsize size = windowSize(options.rows, options.columns, options.pixelWidth, options.pixelHeight);
    ioctl(slave, TIOCSWINSZ, &size);

    pid_t pid = 0;
    int spawnError = spawnOnTerminal(slaveName, directory.constData(), argv.pointers.data(), envp.pointers.data(), &pid);
    if (spawnError != 0 && !directory.isEmpty()) {
        // The folder is gone: the shell starts where Velk runs rather than not at all.
        spawnError = spawnOnTerminal(slaveName, "", argv.pointers.data(), envp.pointers.data(), &pid);
    }
    close(slave);
    if (spawnError != 0) {
        close(master);
        return unexpected(QStringLiteral("cannot run %1: %2").arg(program, errorText(spawnError)));
    }

    m_pid = pid;
    TerminalShells::add(pid);
    m_master = master;
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_readBuffer.resize(readChunkBytes);
    m_reader = std::make_unique<PtyReader>(
        m_master,
        [this](QByteArrayView chunk, const OutputOrigin& origin) {
            m_parsingOrigin = origin;
            if (m_outputHandler)
                m_outputHandler(chunk);
        },
        [this] { QMetaObject::invokeMethod(this, &Pty::deliver, Qt::QueuedConnection); },
        [this] { return originNow(); });
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(!m_writeBuffer.isEmpty());
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &Pty::writeHeld);
    m_launched = true;

    m_pidfd = openPidfd(pid);
    if (m_pidfd >= 0) {
        m_exitNotifier = new QSocketNotifier(m_pidfd, QSocketNotifier::Read, this);
        connect(m_exitNotifier, &QSocketNotifier::activated, this, &Pty::childExited);
    } else {
        m_exitPoll = new QTimer(this);
        m_exitPoll->setInterval(exitPollInterval);
        connect(m_exitPoll, &QTimer::timeout, this, &Pty::childExited);
        m_exitPoll->start();
    }
    return {};
}

bool Pty::send(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return true;
    if (!m_launched) {
        // Typed ahead of the program's start: it reads them once it runs, as from any terminal.
        m_writeBuffer.append(bytes);
        return true;
    }
    if (m_master < 0)
        return false;
    if (sendSignalKey(bytes))
        return true;
    m_writeBuffer.append(bytes);
    return writeHeld();
}

bool Pty::sendSignalKey(QByteArrayView bytes)
{
    termios modes;
    if (bytes.size() != 1 || tcgetattr(m_master, &modes) != 0 || (modes.c_lflag & (ISIG | NOFLSH)) != ISIG)
        return false;
    const auto key = static_cast<cc_t>(bytes.front());
    if (key == _POSIX_VDISABLE || (key != modes.c_cc[VINTR] && key != modes.c_cc[VQUIT] && key != modes.c_cc[VSUSP]))
        return false;
    // Answers to the output read so far are for a program that is interrupted now; the output it
    // writes as it ends is answered only while it does not end (see isWanted).
    ++m_signalKeys;
    m_signalledGroup = tcgetpgrp(m_master);
    m_answers.clear();
    m_answerBytes = 0;
    m_answerStarted = false;
    // The terminal empties its input queue when the key reaches it, but a full queue takes no key:
    // it is emptied here first, from the program's end of the terminal.
    m_writeBuffer.clear();
    const int programEnd = ioctl(m_master, TIOCGPTPEER, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (programEnd >= 0) {
        tcflush(programEnd, TCIFLUSH);
        close(programEnd);
    }
    m_writeBuffer.append(bytes);
    writeHeld();
    return true;
}

void Pty::sendAnswer(QByteArrayView bytes)
{
    QMetaObject::invokeMethod(
        this, [this, answer = bytes.toByteArray(), origin = m_parsingOrigin] { queueAnswer(answer, origin); },
        Qt::QueuedConnection);
}

void Pty::queueAnswer(const QByteArray& bytes, const OutputOrigin& origin)
{
    if (m_master < 0 || m_answerBytes + bytes.size() > answerBacklogLimit || !isWanted(origin))
        return;
    m_answers.push_back({bytes, origin});
    m_answerBytes += bytes.size();
    writeHeld();
}

OutputOrigin Pty::originNow() const
{
    return {tcgetpgrp(m_master), m_signalKeys.load()};
}

bool Pty::isWanted(const OutputOrigin& origin) const
{
    if (!(origin == originNow()))
        return false;
    // A program ending on the signal key is still in front until the shell takes the terminal
    // back, and leaves unread whatever reaches it now to the shell.
    return origin.foreground != m_signalledGroup || !isEnding(origin.foreground);
}

bool Pty::writeHeld()
{
    for (;;) {
        QByteArray* next = nullptr;
        if (!m_answerStarted && !m_writeBuffer.isEmpty()) {
            next = &m_writeBuffer;
        } else {
            while (!m_answerStarted && !m_answers.empty() && !isWanted(m_answers.front().origin)) {
                m_answerBytes -= m_answers.front().bytes.size();
                m_answers.pop_front();
            }
            if (m_answers.empty())
                break;
            next = &m_answers.front().bytes;
        }
        const qsizetype before = next->size();
        if (!writeSome(*next)) {
            m_writeBuffer.clear();
            m_answers.clear();
            m_answerBytes = 0;
            m_answerStarted = false;
            m_writeNotifier->setEnabled(false);
            return false;
        }
        if (!next->isEmpty()) {
            if (next != &m_writeBuffer) {
                m_answerBytes -= before - next->size();
                m_answerStarted = true;
            }
            break;
        }
        // A whole answer written leaves the queue; `next` went with it.
        if (next != &m_writeBuffer) {
            m_answerBytes -= before;
            m_answerStarted = false;
            m_answers.pop_front();
        }
    }
    m_writeNotifier->setEnabled(!m_writeBuffer.isEmpty() || !m_answers.empty());
    return true;
}

bool Pty::writeSome(QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno == EAGAIN)
            break;
        if (written < 0) {
            qCWarning(lcTerm) << "write to the terminal failed:" << errorText(errno);
            return false;
        }
        done += written;
    }
    bytes.remove(0, done);
    return true;
}

void Pty::resize(int rows, int columns, int pixelWidth, int pixelHeight)
{
    if (m_master < 0)
        return;
    winsize size = windowSize(rows, columns, pixelWidth, pixelHeight);
    ioctl(m_master, TIOCSWINSZ, &size);
}

void Pty::terminate()
{
    if (m_pid <= 0)
        return;
    // Closing our side hangs up the terminal: the kernel signals the session's foreground jobs,
    // which a plain signal to the shell's own group would miss.
    closeMaster();
    killGroup(SIGHUP);
    killGroup(SIGCONT);
    if (!m_killTimer) {
        m_killTimer = new QTimer(this);
        m_killTimer->setSingleShot(true);
        connect(m_killTimer, &QTimer::timeout, this, [this] {
            if (m_pid > 0) {
                killGroup(SIGKILL);
                kill(m_pid, SIGKILL);
            }
        });
    }
    m_killTimer->start(killGrace);
}

void Pty::endAll(std::chrono::steady_clock::time_point until)
{
    std::vector<Pty*> running;
    for (Pty* pty : everyPty()) {
        if (pty->m_pid <= 0)
            continue;
        pty->closeMaster();
        pty->killGroup(SIGHUP);
        pty->killGroup(SIGCONT);
        running.push_back(pty);
    }
    for (;;) {
        std::erase_if(running, [](Pty* pty) {
            int status = 0;
            if (waitpid(pty->m_pid, &status, WNOHANG) == 0)
                return false;
            TerminalShells::remove(pty->m_pid);
            pty->m_pid = -1;
            return true;
        });
        if (running.empty() || std::chrono::steady_clock::now() >= until)
            break;
        usleep(2000);
    }
    std::vector<pid_t> shells;
    for (const Pty* pty : running)
        shells.push_back(pty->m_pid);
    if (!shells.empty())
        hangUpJobsOfSessions(shells);
    // Reaped by whoever inherits them: the process that would wait for them is ending.
    for (Pty* pty : running) {
        pty->killGroup(SIGKILL);
        kill(pty->m_pid, SIGKILL);
    }
}

void Pty::deliver()
{
    if (!m_reader)
        return;
    const QByteArray output = m_reader->take();
    if (!output.isEmpty())
        Q_EMIT outputReceived(output);
}

bool Pty::drainOnce()
{
    if (m_master < 0)
        return false;
    ssize_t got;
    do {
        got = read(m_master, m_readBuffer.data(), static_cast<size_t>(m_readBuffer.size()));
    } while (got < 0 && errno == EINTR);
    if (got <= 0)
        return false;
    const QByteArrayView chunk(m_readBuffer.constData(), got);
    if (m_outputHandler)
        m_outputHandler(chunk);
    Q_EMIT outputReceived(chunk.toByteArray());
    return true;
}

void Pty::childExited()
{
    if (m_pid <= 0)
        return;
    int status = 0;
    pid_t result;
    do {
        result = waitpid(m_pid, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == 0)
        return;
    if (result < 0)
        status = -1;
    // The reading thread stops; what it parsed goes out first, then what is still buffered is
    // read here, in order. Taking before the stop would lose a chunk read in between.
    if (m_reader) {
        const QByteArray parsed = m_reader->finish();
        m_reader.reset();
        if (!parsed.isEmpty())
            Q_EMIT outputReceived(parsed);
    }
    for (qsizetype drained = 0; drained < finalDrainBytes && drainOnce(); drained += readChunkBytes) {
    }
    reap(status);
}

void Pty::reap(int status)
{
    ProcessExit exit;
    if (status != -1 && WIFEXITED(status)) {
        exit.kind = ProcessExit::Kind::exited;
        exit.code = WEXITSTATUS(status);
    } else if (status != -1 && WIFSIGNALED(status)) {
        exit.kind = ProcessExit::Kind::signaled;
        exit.signal = WTERMSIG(status);
    }
    TerminalShells::remove(m_pid);
    m_pid = -1;
    delete m_exitNotifier;
    m_exitNotifier = nullptr;
    delete m_exitPoll;
    m_exitPoll = nullptr;
    delete m_killTimer;
    m_killTimer = nullptr;
    if (m_pidfd >= 0) {
        close(m_pidfd);
        m_pidfd = -1;
    }
    closeMaster();
    Q_EMIT finished(exit);
}

void Pty::closeMaster()
{
    // The reading thread must be gone before the descriptor it reads is closed and reused.
    m_reader.reset();
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    m_writeBuffer.clear();
    m_answers.clear();
    m_answerBytes = 0;
    m_answerStarted = false;
    if (m_master >= 0) {
        close(m_master);
        m_master = -1;
    }
}

void Pty::killGroup(int signal)
{
    if (m_pid > 0)
        kill(-m_pid, signal);
}

} // namespace velk::term
