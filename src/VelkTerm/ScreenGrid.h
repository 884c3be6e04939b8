#pragma once

#include "ScreenRow.h"

#include <vector>

namespace velk::term {

// The rows of one screen in a ring: scrolling the whole screen moves where the ring starts, and
// scrolling a region swaps rows; cells are never copied to scroll.
class ScreenGrid {
public:
    ScreenGrid(int rows, int columns);

    int rows() const { return m_count; }
    int columns() const { return m_columns; }

    ScreenRow& row(int index) { return m_rows[slot(index)]; }
    const ScreenRow& row(int index) const { return m_rows[slot(index)]; }

    // Moves rows [top, bottom] up by one; the row leaving the top is handed to `leaving` first
    // (to keep it in the scroll-back), then comes back blank at the bottom.
    template<typename Leaving>
    void scrollUp(int top, int bottom, StyleIndex style, Leaving&& leaving)
    {
        leaving(row(top));
        if (top == 0 && bottom == m_count - 1) {
            m_top = static_cast<int>(slot(1));
        } else {
            for (int index = top; index < bottom; ++index)
                std::swap(row(index), row(index + 1));
        }
        row(bottom).reset(m_columns, style);
    }
    void scrollDown(int top, int bottom, StyleIndex style);
    void clear(StyleIndex style);
    void markStyles(std::vector<bool>& used) const;
    void renumberStyles(const std::vector<StyleIndex>& renumbered);
    // Keeps the rows' contents in place: new rows and columns are blank, cut ones are gone.
    void resize(int rows, int columns);
    // The rows in order from the top, for rebuilding after a width change.
    std::vector<ScreenRow> takeRows();
    void setRows(std::vector<ScreenRow> rows, int columns);

private:
    size_t slot(int index) const
    {
        const int position = m_top + index;
        return static_cast<size_t>(position >= m_count ? position - m_count : position);
    }

    std::vector<ScreenRow> m_rows;
    int m_top = 0;
    int m_count;
    int m_columns;
};

} // namespace velk::term
