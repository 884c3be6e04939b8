/*
 * Keeps one session id and resolves it against the list passed to each call, so the position
 * follows reordering.
 */
#include "TriageSelection.h"

#include <algorithm>

namespace velk {

namespace {

std::optional<QUuid> firstOf(const QList<QUuid>& waiting)
{
    if (waiting.isEmpty())
        return std::nullopt;
    return waiting.first();
}

} // namespace

int TriageSelection::currentIndex(const QList<QUuid>& waiting) const
{
    if (!m_currentSessionId)
        return 0;
    // indexOf() gives -1 for an id no longer listed, which becomes 0.
    return std::max(0, int(waiting.indexOf(*m_currentSessionId)));
}

void TriageSelection::move(int by, const QList<QUuid>& waiting)
{
    const int n = int(waiting.size());
    if (n == 0)
        return;
    // Adding n keeps the remainder from going negative: of three cards, -1 from index 0 gives 2.
    const int position = ((currentIndex(waiting) + by) % n + n) % n;
    m_currentSessionId = waiting.at(position);
}

void TriageSelection::appear(const QList<QUuid>& waiting)
{
    if (!m_currentSessionId)
        m_currentSessionId = firstOf(waiting);
}

void TriageSelection::waitingCountChanged(const QList<QUuid>& waiting)
{
    if (!m_currentSessionId || !waiting.contains(*m_currentSessionId))
        m_currentSessionId = firstOf(waiting);
}

} // namespace velk
