#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

namespace velk::platform {

// Brings SIGTERM, SIGHUP and SIGINT (a logout or a shutdown, the terminal Velk was started from
// going away, Ctrl+C there) into the event loop: the handler does nothing but write the signal's
// number into a pipe whose other end the loop watches, and `received` follows on the thread the
// object was made on. While it exists the signals no longer end the process by themselves; their
// earlier handling comes back when it goes. The quit's deadline (QuitDeadline) counts from the
// signal's arrival. One at a time per process.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the pipe could not be made (logged): the signals then end the process as before.
    bool isInstalled() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void received(int signal);

private:
    void readPipe();

    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
    struct sigaction m_previous[3] = {};
};

} // namespace velk::platform
