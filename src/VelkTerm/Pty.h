#pragma once

#include "OutputOrigin.h"
#include "ProcessExit.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <VelkSupport/Expected.h>

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;
class QTimer;

namespace velk::term {

class PtyReader;

// A child process on a new pseudo-terminal, in its own session with the terminal as its
// controlling tty. Output is read on a thread of its own: the output handler, when set, sees each
// chunk there first (the terminal parses it there), then the chunks arrive as outputReceived on the
// GUI thread; finished fires once, after the last output the child left behind was delivered. Destroying a running Pty hangs up the
// child's process group and reaps it, so no zombie and no descriptor outlives the object.
class Pty : public QObject {
    Q_OBJECT

public:
    struct LaunchOptions {
        QString program;
        QStringList arguments;  // without the program itself
        QStringList environment; // NAME=value, the child's whole environment
        QString workingDirectory;
        int rows = 24;
        int columns = 80;
        int pixelWidth = 0;
        int pixelHeight = 0;
    };

    explicit Pty(QObject* parent = nullptr);
    ~Pty() override;

    // Runs on the reading thread for each chunk of output, before outputReceived hands it to the GUI
    // thread. Set before start().
    void setOutputHandler(std::function<void(QByteArrayView)> handler) { m_outputHandler = std::move(handler); }

    // Fails when the pseudo-terminal cannot be made or the program cannot be executed.
    Expected<void, QString> start(const LaunchOptions& options);

    bool isRunning() const { return m_pid > 0; }
    pid_t processId() const { return m_pid; }
    int masterDescriptor() const { return m_master; }

    // Bytes sent before start() wait for the program. False when they can reach no program: the
    // terminal is closed or refuses them. Typed bytes go before answers still waiting (never inside
    // one). A signal key of the terminal's modes (its interrupt, quit or suspend character while it
    // makes signals and drops input on them) reaches the program at once: what waits to be written,
    // the rest of a long paste too, is dropped with the terminal's own input queue, as the terminal
    // itself drops it on that key.
    bool send(QByteArrayView bytes);
    // A reply to a query in the output the output handler is parsing: call it from that handler, on
    // the reading thread. It is sent only while the output's origin still holds (see OutputOrigin),
    // and dropped whole when it would leave more than answerBacklogLimit bytes of answers waiting for
    // the program to read them: a program that floods queries and reads none would otherwise grow
    // the buffer without end.
    void sendAnswer(QByteArrayView bytes);
    static constexpr qsizetype answerBacklogLimit = 64 * 1024;
    void resize(int rows, int columns, int pixelWidth = 0, int pixelHeight = 0);

    // Hangs up the child's process group, then kills it if it is still there after a grace period.
    void terminate();

    // For a process that ends without destroying its terminals: hangs up every child still running
    // at once, as destroying each would, waits for them together until `until` (a shell hangs its own
    // jobs up before it ends) and kills those still there. GUI thread.
    static void endAll(std::chrono::steady_clock::time_point until);

Q_SIGNALS:
    void outputReceived(const QByteArray& chunk);
    void finished(velk::term::ProcessExit exit);

private:
    struct Answer {
        QByteArray bytes;
        OutputOrigin origin;
    };

    OutputOrigin originNow() const;
    bool isWanted(const OutputOrigin& origin) const;
    void queueAnswer(const QByteArray& bytes, const OutputOrigin& origin);
    // Writes what the terminal takes now, and watches for room while something is left. False
    // when the terminal refused the bytes: what waited is dropped.
    bool writeHeld();
    // Writes from the front of `bytes` what the terminal takes now and removes it there. False
    // when the terminal refuses them.
    bool writeSome(QByteArray& bytes);
    // False when the bytes are no signal key of the terminal's modes.
    bool sendSignalKey(QByteArrayView bytes);
    void deliver();
    bool drainOnce();
    void childExited();
    void reap(int status);
    void closeMaster();
    void killGroup(int signal);

    pid_t m_pid = -1;
    int m_master = -1;
    int m_pidfd = -1;
    QSocketNotifier* m_writeNotifier = nullptr;
    QSocketNotifier* m_exitNotifier = nullptr;
    QTimer* m_exitPoll = nullptr;
    QTimer* m_killTimer = nullptr;
    QByteArray m_writeBuffer; // typed, waiting for the program to read
    std::deque<Answer> m_answers;
    qsizetype m_answerBytes = 0;
    // The first answer is partly written: its rest goes before anything else.
    bool m_answerStarted = false;
    std::atomic<quint64> m_signalKeys = 0;
    pid_t m_signalledGroup = -1; // in front at the last signal key
    OutputOrigin m_parsingOrigin; // on the reading thread, while the output handler runs
    bool m_launched = false;
    QByteArray m_readBuffer;
    std::function<void(QByteArrayView)> m_outputHandler;
    std::unique_ptr<PtyReader> m_reader;
};

} // namespace velk::term
