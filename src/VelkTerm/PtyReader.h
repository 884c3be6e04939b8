#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace velk::term {

// Reads a pseudo-terminal's master side on a thread of its own, so a program that floods its
// terminal never holds up the GUI thread or other terminals. Each chunk goes to `parse` on that
// thread, then into a hand-over buffer; `ready` (also on that thread) announces a buffer that was
// empty, and take() empties it. While the buffer is full the thread stops reading, so a flood
// waits for its consumer instead of growing memory, and the program writing it waits in turn.
class PtyReader {
public:
    static constexpr qsizetype handOverLimit = 1024 * 1024;

    PtyReader(int descriptor, std::function<void(QByteArrayView)> parse, std::function<void()> ready);
    // Stops the thread and waits for it.
    ~PtyReader();

    QByteArray take();
    // Stops the thread, waits for it, and returns every chunk it parsed that was not yet taken.
    QByteArray finish();

private:
    void run();
    void stop();
    bool stopping() const;

    const int m_descriptor;
    const std::function<void(QByteArrayView)> m_parse;
    const std::function<void()> m_ready;
    int m_wake = -1; // an eventfd that interrupts the thread's wait for output
    mutable std::mutex m_mutex;
    std::condition_variable m_taken;
    QByteArray m_handOver;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace velk::term
