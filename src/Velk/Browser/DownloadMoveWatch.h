#pragma once

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <optional>

namespace velk {

// What a move running on a thread of its own shows the GUI thread, which looks whenever it likes:
// since when the move has been waiting on a call into the downloads folder, if it is, and how many
// bytes it has copied there. Only a call into that folder counts as waiting on it: reading the file
// out of Velk's own folder does not. Any thread.
class DownloadMoveWatch {
public:
    using Clock = std::chrono::steady_clock;

    // Around each call into the downloads folder.
    void enterFolder();
    void leaveFolder();
    void setCopiedBytes(qint64 bytes);

    // Marks one call into the downloads folder for the watch, for as long as it lives.
    class Call {
    public:
        explicit Call(DownloadMoveWatch& watch)
            : m_watch(watch)
        {
            m_watch.enterFolder();
        }
        ~Call() { m_watch.leaveFolder(); }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        DownloadMoveWatch& m_watch;
    };

    std::optional<Clock::time_point> waitingSince() const;
    qint64 copiedBytes() const;

private:
    static constexpr Clock::rep notWaiting = -1;

    std::atomic<Clock::rep> m_waitingSince{notWaiting};
    std::atomic<qint64> m_copiedBytes{0};
};

} // namespace velk
