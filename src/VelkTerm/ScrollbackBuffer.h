#pragma once

#include "ScrollbackLine.h"

#include <vector>

namespace velk::term {

// A ring of the most recent lines that left the screen; when full, the oldest line is dropped.
class ScrollbackBuffer {
public:
    explicit ScrollbackBuffer(int capacity);

    int capacity() const { return m_capacity; }
    int size() const { return m_size; }

    // 0 is the oldest line kept.
    const ScrollbackLine& at(int index) const;

    void push(ScrollbackLine line);
    // Makes room for a newest line and returns it for the caller to fill; when the ring is full
    // that is the oldest line, whose storage the new text can reuse.
    ScrollbackLine& pushRecycled();
    // Removes the newest line into `line`; false when empty.
    bool popNewest(ScrollbackLine& line);
    void clear();

private:
    int slot(int index) const { return (m_first + index) % m_capacity; }

    int m_capacity;
    int m_first = 0;
    int m_size = 0;
    std::vector<ScrollbackLine> m_lines;
};

} // namespace velk::term
