/*
 * Keeps a selection as the two positions the user gave, anchor and extent, and derives from them
 * an ordered, half-open range widened to words or lines. Each change recomputes the range and
 * stores its text, which is later compared with the screen to notice that output has altered what
 * was selected. Positions use line numbers that can outlast the retained lines, so followOutput
 * has to run before a selection is relied on after new output.
 */
#include "TerminalSelection.h"

#include "Emulator.h"

#include <algorithm>
#include <vector>

namespace velk::term {

namespace {

// Characters that belong to a word besides letters and digits, so a double-click takes a whole
// path, URL or option.
bool isWordCharacter(char32_t c)
{
    if (c == 0 || c == U' ')
        return false;
    static constexpr std::u32string_view extra = U"-_./~:@%+=?&#$";
    return QChar::isLetterOrNumber(c) || extra.find(c) != std::u32string_view::npos;
}

} // namespace

void TerminalSelection::begin(TextPosition position, Mode mode, const Emulator& emulator)
{
    m_mode = mode;
    m_active = true;
    m_anchor = position;
    m_extent = position;
    update(emulator);
}

void TerminalSelection::extend(TextPosition position, const Emulator& emulator)
{
    if (!m_active)
        return;
    m_extent = position;
    update(emulator);
}

void TerminalSelection::clear()
{
    m_active = false;
}

bool TerminalSelection::isEmpty() const
{
    // Clearing leaves the old range and text in place, so queries must ask here before using them.
    return !m_active || m_start == m_end;
}

bool TerminalSelection::contains(LineNumber line, int column) const
{
    if (isEmpty())
        return false;
    const TextPosition position{line, column};
    // Positions compare by line first and then column, so the lines between the two ends are
    // covered in full.
    return m_start <= position && position < m_end;
}

void TerminalSelection::update(const Emulator& emulator)
{
    // Starting again from the raw positions lets the selection shrink when the pointer moves back,
    // and makes dragging backwards work.
    m_start = std::min(m_anchor, m_extent);
    m_end = std::max(m_anchor, m_extent);
    const int lastColumn = emulator.columns() - 1;
    switch (m_mode) {
    case Mode::character:
        break;
    case Mode::line:
        // A row's wrap flag says that it continues on the next one, so going up tests the row
        // above, while going down tests the current row.
        while (m_start.line > emulator.firstRetainedLine() && emulator.isLineWrapped(m_start.line + (-1)))
            m_start.line = m_start.line + (-1);
        while (m_end.line < emulator.lastLine() && emulator.isLineWrapped(m_end.line))
            m_end.line = m_end.line + 1;
        m_start.column = 0;
        m_end.column = lastColumn + 1;
        break;
    case Mode::word: {
        std::vector<Cell> cells;
        emulator.lineCells(m_start.line, cells);
        const auto wordAt = [&](int column) {
            return column >= 0 && column <= lastColumn && isWordCharacter(cells[static_cast<size_t>(column)].characters[0]);
        };
        // In "git log" a click on column 5 moves the start to 4 and the end to 6. On a character
        // outside any word neither end moves, which leaves that one cell.
        if (wordAt(m_start.column)) {
            while (wordAt(m_start.column - 1))
                --m_start.column;
        }
        emulator.lineCells(m_end.line, cells);
        if (wordAt(m_end.column)) {
            while (wordAt(m_end.column + 1))
                ++m_end.column;
        }
        // Until here the end names the last cell taken; the range needs the one after it.
        ++m_end.column;
        break;
    }
    }
    // Comes last, as it reads the finished range.
    m_text = text(emulator);
}

bool TerminalSelection::followOutput(const Emulator& emulator)
{
    if (isEmpty())
        return false;
    // The line check comes first, so lines no longer retained are not read. Output elsewhere
    // leaves the text equal and the selection stands.
    if (m_start.line >= emulator.firstRetainedLine() && text(emulator) == m_text)
        return false;
    clear();
    return true;
}

QString TerminalSelection::text(const Emulator& emulator) const
{
    if (isEmpty())
        return {};
    QString result;
    std::vector<Cell> cells;
    for (LineNumber line = m_start.line; line <= m_end.line; line = line + 1) {
        emulator.lineCells(line, cells);
        const int first = line == m_start.line ? m_start.column : 0;
        // The end can lie past the cells of the row, so it is limited to them.
        const int end = line == m_end.line ? std::min<int>(m_end.column, static_cast<int>(cells.size()))
                                           : static_cast<int>(cells.size());
        QString row;
        for (int column = std::max(first, 0); column < end; ++column)
            cells[static_cast<size_t>(column)].appendTo(row);
        const bool wrapped = line != m_end.line && emulator.isLineWrapped(line);
        if (!wrapped) {
            // Blanks at a wrapped row's end are text; at a line's end they are just the screen.
            qsizetype length = row.size();
            while (length > 0 && row.at(length - 1) == QLatin1Char(' '))
                --length;
            row.truncate(length);
        }
        result += row;
        // A wrapped row joins the next without a break, and the last line gets none.
        if (line != m_end.line && !wrapped)
            result += QLatin1Char('\n');
    }
    return result;
}

} // namespace velk::term
