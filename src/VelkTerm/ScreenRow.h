#pragma once

#include "ScreenCell.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace velk::term {

// One row of cells, its combining marks beside them (rare, so not in every cell) and whether the
// line goes on in the next row because the text wrapped there.
struct ScreenRow {
    std::vector<ScreenCell> cells;
    std::vector<std::pair<int, std::u32string>> marks; // by column, for cells with `marks` set
    // Cells from here on have never been written since the row was last blanked: default blanks.
    // Blanking a row then only has to clear what was used, which is most of a scroll's cost.
    int extent = 0;
    bool wrapped = false;
    // The row wrapped one column early: a wide character that did not fit its last column went on
    // in the next row, so a blank left there is no part of the line's text.
    bool wrappedBeforeWide = false;

    void reset(int columns, StyleIndex style)
    {
        const bool plain = style == 0;
        if (plain && cells.size() == static_cast<size_t>(columns))
            std::memset(static_cast<void*>(cells.data()), 0, static_cast<size_t>(extent) * sizeof(ScreenCell)); // a default cell is all zero bits
        else
            cells.assign(static_cast<size_t>(columns), ScreenCell{0, style});
        extent = plain ? 0 : columns;
        marks.clear();
        wrapped = false;
        wrappedBeforeWide = false;
    }
    // Notes that cells up to `end` (exclusive) may have been written.
    void touch(int end) { extent = std::max(extent, std::min(end, static_cast<int>(cells.size()))); }

    // Blanks [first, last] with the style, and the other half of a wide character cut at either
    // edge: callers damage one column more on each side.
    void erase(int first, int last, StyleIndex style);
    void dropMarks(int first, int last);
    // Marks the styles the cells use, by index, and renumbers them after a compaction.
    void markStyles(std::vector<bool>& used) const;
    void renumberStyles(const std::vector<StyleIndex>& renumbered);
    const std::u32string* marksAt(int column) const;
    void addMark(int column, char32_t mark);
    // Shifts [column, end) right by `count`, blanks the opening; what passes the end is lost.
    void insertBlanks(int column, int count, StyleIndex style);
    // Removes `count` cells at `column`, pulling the rest left and blanking the end.
    void deleteCells(int column, int count, StyleIndex style);
    // Makes the cell at `column` safe to overwrite: a wide character it is half of goes blank,
    // keeping its style or, when given, taking `blank` (printing over half of one does that).
    void splitWide(int column, const StyleIndex* blank = nullptr);
    // Splits only where `column` is a wide character's second half: a boundary falls inside it.
    void splitTail(int column);
    // Writes `count` ASCII characters from `column` on, plain cells in the style; the caller made
    // sure they fit and split wide characters at either end.
    void putAscii(int column, const char* text, int count, StyleIndex style);
    // Writes `count` copies of a narrow cell from `column` on; the caller made sure they fit and
    // split wide characters at either end.
    void fill(int column, int count, ScreenCell cell)
    {
        std::fill_n(cells.begin() + column, count, cell);
    }
    // Appends the cell's character and its marks; a wide character's tail adds nothing.
    void appendText(int column, std::u32string& text) const;
};

} // namespace velk::term
