#pragma once

#include "OutputOrigin.h"

#include <QByteArray>
#include <QByteArrayView>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace velk::term {

// Reads a pseudo-terminal's master side on a thread of its own and parses what it read on a
// second one, so a program that floods its terminal never holds up the GUI thread or other
// terminals. The kernel passes a few kilobytes per read and the writer waits while they are not
// read, so the reading thread does nothing but read: parsing beside it instead of between reads is
// what lets a flood run at the pseudo-terminal's own speed. Each chunk goes to `parse` on the
// parsing thread, then into a hand-over buffer; `ready` (also on that thread) announces a buffer
// that was empty, and take() empties it. While the hand-over is full the parsing thread waits, and
// while the bytes waiting for it would take too long to parse the reading thread stops reading, so
// a flood waits for its consumer instead of growing memory, and the program writing it waits in turn.
// Each read is told its origin (`origin`, asked on the reading thread just before the read, with
// the signal keys counted as the terminal was last found empty), and a batch handed to `parse`
// comes from reads of one origin.
class PtyReader {
public:
    static constexpr qsizetype handOverLimit = 1024 * 1024;
    static constexpr qsizetype unparsedLimit = 1024 * 1024;

    using Parse = std::function<void(QByteArrayView, const OutputOrigin&)>;

    PtyReader(int descriptor, Parse parse, std::function<void()> ready, std::function<OutputOrigin()> origin = {});
    // Stops both threads and waits for them; what was read is parsed first.
    ~PtyReader();

    QByteArray take();
    // Stops both threads, waits for them, and returns every chunk that was read, parsed and not yet
    // taken.
    QByteArray finish();

private:
    void readLoop();
    void parseLoop();
    // Returns how long the parse took.
    std::chrono::nanoseconds parseNow(QByteArrayView bytes, const OutputOrigin& origin);
    void stop();
    bool stopping() const;

    const int m_descriptor;
    const Parse m_parse;
    const std::function<void()> m_ready;
    const std::function<OutputOrigin()> m_origin;
    int m_wake = -1; // an eventfd that interrupts the reading thread's wait for output
    mutable std::mutex m_mutex;
    std::condition_variable m_unparsedChanged;
    std::condition_variable m_taken;
    QByteArray m_unparsed;
    OutputOrigin m_unparsedOrigin;
    // How much may wait unparsed: what parses in a short time at the speed of the last batch.
    qsizetype m_backlogBytes = unparsedLimit;
    // Set when the reading thread has nothing more for now or has gathered a batch: the parsing
    // thread is woken once per batch during a flood, not once per read.
    bool m_parseWanted = false;
    bool m_readingDone = false;
    QByteArray m_handOver;
    bool m_stop = false;
    std::thread m_readThread;
    std::thread m_parseThread;
};

} // namespace velk::term
