/*
 * Holds back moves of the keyboard until typing has paused, and takes back those that a late key
 * shows came too soon. whenPaused() queues a move, and recheck() either sets the timer or runs the
 * queue, recording undoable moves in m_made. noteKey() restarts the wait and may return recorded
 * moves to the front of the queue.
 */
#include "TypingPause.h"

#include <algorithm>
#include <utility>

namespace velk {

namespace {

// Not owned; the destructor clears it if it still points there.
TypingPause* sharedPause = nullptr;

std::chrono::milliseconds sinceEpoch(std::chrono::steady_clock::time_point at)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch());
}

} // namespace

TypingPause::TypingPause(Clock clock, QObject* parent)
    : QObject(parent)
    , m_clock(std::move(clock))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TypingPause::recheck);
}

TypingPause::~TypingPause()
{
    if (sharedPause == this)
        sharedPause = nullptr;
}

TypingPause& TypingPause::shared()
{
    Q_ASSERT(sharedPause);
    return *sharedPause;
}

bool TypingPause::hasShared()
{
    return sharedPause != nullptr;
}

void TypingPause::setShared(TypingPause* pause)
{
    sharedPause = pause;
}

void TypingPause::noteKey(quint64 typedAt)
{
    const TimePoint now = m_clock();
    if (typedAt != 0) {
        const std::chrono::milliseconds offset = sinceEpoch(now) - std::chrono::milliseconds(qint64(typedAt));
        m_stampOffset = m_stampOffset ? std::min(*m_stampOffset, offset) : offset;
    }
    // Needs the offset updated above, and must precede the wait below so that undone moves are
    // waited for too.
    undoMovesAfter(typedAt);
    m_lastKeyAt = now;
    if (!m_waiting.isEmpty())
        waitForPause();
}

void TypingPause::undoMovesAfter(quint64 typedAt)
{
    // Keys arrive in the order they were typed: once one typed after a move arrives, none typed
    // before it can follow.
    const QList<Made> made = std::exchange(m_made, {});
    if (typedAt == 0 || !m_stampOffset)
        return;
    const std::chrono::milliseconds typed = std::chrono::milliseconds(qint64(typedAt)) + *m_stampOffset;
    QList<Move> again;
    // Newest first, so undos unwind in reverse order. With an offset of 1000, a stamp of 500 reads
    // as 1500: a move made at 1600 is undone, one at 1400 stays.
    for (auto step = made.crbegin(); step != made.crend(); ++step) {
        if (typed >= sinceEpoch(step->at))
            continue;
        step->undo();
        again.prepend(step->move);
    }
    m_waiting = again + m_waiting;
}

bool TypingPause::userIsTyping() const
{
    return m_lastKeyAt && m_clock() - *m_lastKeyAt < pause;
}

void TypingPause::whenPaused(Move move)
{
    m_waiting.append(std::move(move));
    recheck();
}

void TypingPause::recheck()
{
    if (m_waiting.isEmpty())
        return;
    if (userIsTyping())
        waitForPause();
    else
        runWaiting();
}

void TypingPause::waitForPause()
{
    // Rounded up, so the timer does not aim short of the pause: 0.4 ms left becomes 1 ms. Callers
    // make sure m_lastKeyAt is set.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*m_lastKeyAt + pause - m_clock());
    m_timer.start(std::max(left, std::chrono::milliseconds(0)));
}

void TypingPause::runWaiting()
{
    m_timer.stop();
    // Emptied first, so a move that queues another does not alter the list being run.
    const QList<Move> moves = std::exchange(m_waiting, {});
    for (const Move& move : moves) {
        const TimePoint at = m_clock();
        if (Undo undo = move())
            m_made.append({move, std::move(undo), at});
    }
}

} // namespace velk
