#include "ScrollbackBuffer.h"

#include <QtGlobal>

#include <algorithm>

namespace velk::term {

namespace {

// Large enough that a block holds hundreds of lines, small enough that the half-used newest and
// half-emptied oldest blocks are a small part of a full scroll-back.
constexpr size_t blockBytes = 64 * 1024;

} // namespace

ScrollbackBuffer::ScrollbackBuffer(int capacity)
    : m_capacity(std::max(capacity, 1))
{
}

const ScrollbackLine& ScrollbackBuffer::at(int index) const
{
    Q_ASSERT(index >= 0 && index < m_size);
    return m_lines[static_cast<size_t>(slot(index))];
}

void ScrollbackBuffer::push(const ScreenRow& row, const StyleTable& styles)
{
    if (m_size == m_capacity)
        dropOldest();
    // Slots are added as the history grows, so a short-lived terminal never pays for the whole ring.
    if (m_lines.size() < static_cast<size_t>(m_capacity))
        m_lines.emplace_back();
    ScrollbackLine& line = m_lines[static_cast<size_t>(slot(m_size))];
    ++m_size;
    line = {};
    line.assign(row, styles, [this](size_t bytes) { return allocate(bytes); });
}

char* ScrollbackBuffer::allocate(size_t bytes)
{
    // A line starts with its 16-bit cell offsets, so each starts at an even address.
    if (!m_blocks.empty())
        m_blocks.back().used = std::min((m_blocks.back().used + 1) & ~size_t{1}, m_blocks.back().size);
    if (m_blocks.empty() || m_blocks.back().size - m_blocks.back().used < bytes) {
        Block block = std::move(m_spare);
        m_spare = {};
        // A line longer than a block (a very wide screen) gets a block of its own.
        if (!block.bytes || block.size < bytes) {
            block.size = std::max(blockBytes, bytes);
            block.bytes = std::make_unique_for_overwrite<char[]>(block.size);
        }
        block.used = 0;
        block.lines = 0;
        m_blocks.push_back(std::move(block));
    }
    Block& block = m_blocks.back();
    char* start = block.bytes.get() + block.used;
    block.used += bytes;
    ++block.lines;
    return start;
}

void ScrollbackBuffer::dropOldest()
{
    ScrollbackLine& oldest = m_lines[static_cast<size_t>(m_first)];
    // Lines arrive in order and leave in order, so the oldest line's bytes are in the oldest block.
    if (oldest.hasStorage() && !m_blocks.empty() && --m_blocks.front().lines == 0) {
        if (m_blocks.size() == 1) {
            m_blocks.front().used = 0;
        } else {
            if (m_blocks.front().size == blockBytes)
                m_spare = std::move(m_blocks.front());
            m_blocks.pop_front();
        }
    }
    oldest = {};
    m_first = slot(1);
    --m_size;
}

void ScrollbackBuffer::clear()
{
    m_lines.clear();
    m_blocks.clear();
    m_spare = {};
    m_first = 0;
    m_size = 0;
}

} // namespace velk::term
