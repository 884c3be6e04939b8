/*
 * Two relaxed atomics carry the move's state to the reading thread; neither value guards other
 * data, so no order between them is promised.
 */
#include "DownloadMoveWatch.h"

namespace velk {

void DownloadMoveWatch::enterFolder()
{
    m_waitingSince.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

void DownloadMoveWatch::leaveFolder()
{
    m_waitingSince.store(notWaiting, std::memory_order_relaxed);
}

void DownloadMoveWatch::setCopiedBytes(qint64 bytes)
{
    m_copiedBytes.store(bytes, std::memory_order_relaxed);
}

std::optional<DownloadMoveWatch::Clock::time_point> DownloadMoveWatch::waitingSince() const
{
    const Clock::rep since = m_waitingSince.load(std::memory_order_relaxed);
    // The -1 of `notWaiting` is checked before any conversion, so it never becomes a time point.
    if (since == notWaiting)
        return std::nullopt;
    return Clock::time_point(Clock::duration(since));
}

qint64 DownloadMoveWatch::copiedBytes() const
{
    return m_copiedBytes.load(std::memory_order_relaxed);
}

} // namespace velk
