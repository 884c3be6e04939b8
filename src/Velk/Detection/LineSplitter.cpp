/*
 * Collects bytes in one buffer and cuts lines from it at a moving start offset. The caller appends
 * a piece, calls takeLine() until it gives nothing, and takes the rest at the end. An overflow is
 * final: nothing is added or returned after it.
 */
#include "LineSplitter.h"

#include <algorithm>

namespace velk {

LineSplitter::LineSplitter(qsizetype maxLineBytes)
    : m_maxLineBytes(maxLineBytes)
{
}

bool LineSplitter::append(QByteArrayView bytes)
{
    if (m_overflowed)
        return false;
    const qsizetype lastFeedBefore = m_buffer.lastIndexOf('\n');
    // Length of the unfinished line so far. With "ab\ncd" buffered it is 5 - 3 = 2, whether or not
    // "ab" was taken; appending "ef" makes the tail 4, appending "ef\ng" makes it 1.
    const qsizetype tailBefore = m_buffer.size() - std::max(m_start, lastFeedBefore + 1);
    const qsizetype lastFeed = bytes.lastIndexOf('\n');
    // Only the part after the last line feed can still grow; a longer complete line is caught by takeLine().
    const qsizetype tail = lastFeed < 0 ? tailBefore + bytes.size() : bytes.size() - (lastFeed + 1);
    m_buffer.append(bytes);
    if (tail > m_maxLineBytes)
        m_overflowed = true;
    return !m_overflowed;
}

std::optional<QByteArray> LineSplitter::takeLine()
{
    if (m_overflowed)
        return std::nullopt;
    const qsizetype feed = m_buffer.indexOf('\n', m_start);
    if (feed < 0) {
        m_buffer.remove(0, m_start);
        m_start = 0;
        return std::nullopt;
    }
    if (feed - m_start > m_maxLineBytes) {
        m_overflowed = true;
        return std::nullopt;
    }
    QByteArray line = m_buffer.mid(m_start, feed - m_start);
    m_start = feed + 1;
    return line;
}

std::optional<QByteArray> LineSplitter::takeRest()
{
    if (m_overflowed || m_start >= m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
        return std::nullopt;
    }
    // Complete lines not yet taken would come back in here with their line feeds, so takeLine()
    // has to be drained first.
    QByteArray rest = m_buffer.mid(m_start);
    m_buffer.clear();
    m_start = 0;
    return rest;
}

} // namespace velk
