/*
 * Scrolls, blanks and resizes screen rows held in a ring. Scrolling goes through row(), which
 * counts from m_top, while passes over the whole grid walk m_rows in storage order. resize() takes
 * the rows out in screen order, fits each to the new width and puts them back. takeRows() leaves
 * m_rows empty but m_count unchanged, so setRows() must come before the next row().
 */
#include "ScreenGrid.h"

#include <algorithm>

namespace velk::term {

ScreenGrid::ScreenGrid(int rows, int columns)
    : m_rows(static_cast<size_t>(rows))
    , m_count(rows)
    , m_columns(columns)
{
    for (ScreenRow& row : m_rows)
        row.reset(columns, 0);
}

void ScreenGrid::scrollDown(int top, int bottom, StyleIndex style)
{
    // Rows A B C become A C B, then C A B: the bottom row ends on top, where it is blanked.
    for (int index = bottom; index > top; --index)
        std::swap(row(index), row(index - 1));
    row(top).reset(m_columns, style);
}

void ScreenGrid::clear(StyleIndex style)
{
    for (ScreenRow& row : m_rows)
        row.reset(m_columns, style);
}

void ScreenGrid::markStyles(std::vector<bool>& used) const
{
    for (const ScreenRow& row : m_rows)
        row.markStyles(used);
}

void ScreenGrid::renumberStyles(const std::vector<StyleIndex>& renumbered)
{
    for (ScreenRow& row : m_rows)
        row.renumberStyles(renumbered);
}

std::vector<ScreenRow> ScreenGrid::takeRows()
{
    std::rotate(m_rows.begin(), m_rows.begin() + m_top, m_rows.end());
    m_top = 0;
    return std::move(m_rows);
}

void ScreenGrid::setRows(std::vector<ScreenRow> rows, int columns)
{
    m_rows = std::move(rows);
    m_count = static_cast<int>(m_rows.size());
    m_columns = columns;
    m_top = 0;
}

void ScreenGrid::resize(int rows, int columns)
{
    std::vector<ScreenRow> kept = takeRows();
    kept.resize(static_cast<size_t>(rows));
    for (ScreenRow& row : kept) {
        if (row.cells.empty()) {
            row.reset(columns, 0);
            continue;
        }
        if (columns < static_cast<int>(row.cells.size())) {
            // Must run before the cut, or a wide character's first half could stay in the last
            // column without its tail.
            row.splitWide(columns);
            row.dropMarks(columns, static_cast<int>(row.cells.size()));
            row.cells.resize(static_cast<size_t>(columns));
            row.extent = std::min(row.extent, columns);
            row.wrapped = false;
            row.wrappedBeforeWide = false;
        } else {
            // The added cells are default blanks, so the extent still holds.
            row.cells.resize(static_cast<size_t>(columns));
        }
    }
    setRows(std::move(kept), columns);
}

} // namespace velk::term
