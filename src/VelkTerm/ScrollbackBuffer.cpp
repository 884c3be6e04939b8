#include "ScrollbackBuffer.h"

#include <QtGlobal>

namespace velk::term {

ScrollbackBuffer::ScrollbackBuffer(int capacity)
    : m_capacity(std::max(capacity, 1))
{
}

const ScrollbackLine& ScrollbackBuffer::at(int index) const
{
    Q_ASSERT(index >= 0 && index < m_size);
    return m_lines[static_cast<size_t>(slot(index))];
}

void ScrollbackBuffer::push(ScrollbackLine line)
{
    // Slots are allocated as the history grows, so a short-lived terminal never pays for the whole ring.
    if (m_lines.size() < static_cast<size_t>(m_capacity) && m_first == 0) {
        m_lines.push_back(std::move(line));
        ++m_size;
        return;
    }
    if (m_size < m_capacity) {
        m_lines[static_cast<size_t>(slot(m_size))] = std::move(line);
        ++m_size;
        return;
    }
    m_lines[static_cast<size_t>(m_first)] = std::move(line);
    m_first = (m_first + 1) % m_capacity;
}

ScrollbackLine& ScrollbackBuffer::pushRecycled()
{
    if (m_size < m_capacity) {
        push({});
        return m_lines[static_cast<size_t>(slot(m_size - 1))];
    }
    ScrollbackLine& oldest = m_lines[static_cast<size_t>(m_first)];
    m_first = (m_first + 1) % m_capacity;
    return oldest;
}

bool ScrollbackBuffer::popNewest(ScrollbackLine& line)
{
    if (m_size == 0)
        return false;
    const size_t newest = static_cast<size_t>(slot(m_size - 1));
    line = std::move(m_lines[newest]);
    m_lines[newest] = {};
    --m_size;
    if (m_lines.size() == newest + 1 && m_first == 0)
        m_lines.pop_back();
    return true;
}

void ScrollbackBuffer::clear()
{
    m_lines.clear();
    m_first = 0;
    m_size = 0;
}

} // namespace velk::term
