#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace velk::term {

// The lock around a terminal's screen. Recursive, since public calls build on one another. The
// thread that feeds output takes it once per chunk, back to back: lockForFeeding() first lets
// anyone already waiting (the GUI thread, to paint or type) go ahead, so a flood never keeps the
// screen from the GUI for longer than one chunk.
class ScreenMutex {
public:
    void lock()
    {
        m_waiting.fetch_add(1, std::memory_order_relaxed);
        m_mutex.lock();
        m_waiting.fetch_sub(1, std::memory_order_relaxed);
    }
    void unlock() { m_mutex.unlock(); }
    bool try_lock() { return m_mutex.try_lock(); }

    void lockForFeeding()
    {
        // Bounded, so a feeder that already holds the lock further up its own stack cannot wait
        // for a waiter that waits for it.
        for (int turn = 0; turn < maxYields && m_waiting.load(std::memory_order_relaxed) > 0; ++turn)
            std::this_thread::yield();
        m_mutex.lock();
    }

private:
    static constexpr int maxYields = 10000;

    std::recursive_mutex m_mutex;
    std::atomic<int> m_waiting{0};
};

} // namespace velk::term
