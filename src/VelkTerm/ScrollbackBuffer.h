#pragma once

#include "ScrollbackLine.h"

#include <deque>
#include <memory>
#include <vector>

namespace velk::term {

// A ring of the most recent lines that left the screen; when full, the oldest line is dropped.
// Lines' bytes are appended to large blocks in the order the lines arrive, so keeping a line is a
// copy to the end of a block rather than an allocation, and dropping the oldest lines gives back
// the oldest block once none of its lines is left.
class ScrollbackBuffer {
public:
    explicit ScrollbackBuffer(int capacity);

    int capacity() const { return m_capacity; }
    int size() const { return m_size; }

    // 0 is the oldest line kept.
    const ScrollbackLine& at(int index) const;

    void push(const ScreenRow& row, const StyleTable& styles);
    void clear();

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
        size_t used = 0;
        int lines = 0; // lines whose bytes are here and still kept
    };

    // Without a division: one for every line kept is a noticeable part of keeping it.
    int slot(int index) const
    {
        const int position = m_first + index;
        return position >= m_capacity ? position - m_capacity : position;
    }
    char* allocate(size_t bytes);
    void dropOldest();

    int m_capacity;
    int m_first = 0;
    int m_size = 0;
    std::vector<ScrollbackLine> m_lines;
    std::deque<Block> m_blocks; // oldest first; lines' bytes go into the last
    Block m_spare; // a block given back, kept for the next one needed
};

} // namespace velk::term
