/*
 * Keeps row heights with a running sum and count, from which unmeasured rows get their estimate.
 * Positions are built lazily in one pass and reused until a height changes; reset() must size the
 * list before rows are measured or queried by index.
 */
#include "RowExtents.h"

#include <algorithm>

namespace velk {

RowExtents::RowExtents(int gap, int firstGuess)
    : m_gap(gap)
    , m_firstGuess(firstGuess)
{
}

void RowExtents::reset(qsizetype count)
{
    m_heights.fill(-1, count);
    m_measuredSum = 0;
    m_measuredCount = 0;
    m_topsValid = false;
}

void RowExtents::setMeasured(qsizetype index, int height)
{
    int& stored = m_heights[index];
    if (stored == height)
        return;
    if (stored >= 0) {
        m_measuredSum -= stored;
    } else {
        ++m_measuredCount;
    }
    // Clamped because a negative value marks an unmeasured row.
    stored = std::max(height, 0);
    m_measuredSum += stored;
    // A new height also shifts the mean, so even rows above this one may move.
    m_topsValid = false;
}

int RowExtents::guess() const
{
    return m_measuredCount == 0 ? m_firstGuess : int(m_measuredSum / m_measuredCount);
}

int RowExtents::height(qsizetype index) const
{
    const int measured = m_heights[index];
    return measured >= 0 ? measured : guess();
}

void RowExtents::updateTops() const
{
    if (m_topsValid)
        return;
    m_tops.resize(m_heights.size() + 1);
    const int estimate = guess();
    int y = 0;
    for (qsizetype index = 0; index < m_heights.size(); ++index) {
        m_tops[index] = y;
        y += (m_heights[index] >= 0 ? m_heights[index] : estimate) + m_gap;
    }
    m_tops[m_heights.size()] = y;
    m_topsValid = true;
}

int RowExtents::top(qsizetype index) const
{
    updateTops();
    return m_tops[index];
}

int RowExtents::total() const
{
    return m_heights.isEmpty() ? 0 : top(count()) - m_gap;
}

qsizetype RowExtents::indexAt(int y) const
{
    if (m_heights.isEmpty())
        return 0;
    updateTops();
    // The last row whose top is at or above y.
    const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cbegin() + m_heights.size(), y);
    // With heights 100 and 50 and a gap of 8 the tops are 0 and 108: y = 104 gives row 0, y = 500
    // row 1, and y = -5 would give -1 without the clamp.
    return std::max<qsizetype>(0, after - m_tops.cbegin() - 1);
}

} // namespace velk
