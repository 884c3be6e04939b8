// Size changes: the main screen's lines are re-wrapped to the new width together with the
// scroll-back, so text that wrapped joins up again and nothing is lost or scrambled.
#include "Emulator.h"

#include <algorithm>
#include <deque>

namespace velk::term {

namespace {

bool isBlankRow(const ScreenRow& row, const StyleTable& styles)
{
    return !row.wrapped && std::all_of(row.cells.begin(), row.cells.end(), [&](const ScreenCell& cell) {
        return styles.isPlainBlank(cell);
    });
}

// One line as the program wrote it, before it was cut into rows.
struct LogicalLine {
    std::vector<ScreenCell> cells;
    std::vector<std::pair<int, std::u32string>> marks;
    qsizetype cursorOffset = -1;

    // Empties the line and keeps its storage for the next one.
    void clear()
    {
        cells.clear();
        marks.clear();
        cursorOffset = -1;
    }

    void append(const ScreenRow& row, size_t count)
    {
        const int base = static_cast<int>(cells.size());
        cells.insert(cells.end(), row.cells.begin(), row.cells.begin() + static_cast<qsizetype>(count));
        for (const auto& [column, text] : row.marks) {
            if (column < static_cast<int>(count))
                marks.emplace_back(base + column, text);
        }
    }

    // Appends the line cut into rows of `columns` cells, reusing the storage of rows in `spare`;
    // returns the index in `out` and the column the cursor lands on (row -1 when it is not in this
    // line), the column being `columns` when it sits just past a full row. A cursor past the end of
    // the text stays in the line's last row, at its last column at most.
    std::pair<int, int> cut(int columns, std::deque<ScreenRow>& out, std::vector<ScreenRow>& spare) const
    {
        std::pair<int, int> cursor{-1, 0};
        size_t position = 0;
        do {
            size_t count = std::min(cells.size() - position, static_cast<size_t>(columns));
            // A wide character never straddles two rows: it moves down whole.
            const bool beforeWide =
                count == static_cast<size_t>(columns) && cells[position + count - 1].shape() == ScreenCell::wide;
            if (beforeWide)
                --count;
            ScreenRow row;
            if (!spare.empty()) {
                row = std::move(spare.back());
                spare.pop_back();
            }
            row.reset(columns, 0);
            std::copy(cells.begin() + static_cast<qsizetype>(position),
                      cells.begin() + static_cast<qsizetype>(position + count), row.cells.begin());
            for (const auto& [column, text] : marks) {
                if (column >= static_cast<int>(position) && column < static_cast<int>(position + count))
                    row.marks.emplace_back(column - static_cast<int>(position), text);
            }
            row.touch(static_cast<int>(count));
            row.wrapped = position + count < cells.size();
            row.wrappedBeforeWide = row.wrapped && beforeWide;
            if (cursorOffset >= static_cast<qsizetype>(position) &&
                (cursorOffset < static_cast<qsizetype>(position + count) || !row.wrapped)) {
                const int column = static_cast<int>(cursorOffset - static_cast<qsizetype>(position));
                const bool pastText = cursorOffset > static_cast<qsizetype>(cells.size());
                cursor = {static_cast<int>(out.size()), std::min(column, pastText ? columns - 1 : columns)};
            }
            out.push_back(std::move(row));
            position += std::max<size_t>(count, 1);
        } while (position < cells.size());
        return cursor;
    }
};

} // namespace

void Emulator::resize(int rows, int columns)
{
    const Lock lock(m_mutex);
    rows = std::clamp(rows, 1, maxRows);
    columns = std::clamp(columns, 2, maxColumns);
    if (rows == m_rows && columns == m_columns)
        return;
    reflowPrimary(rows, columns);
    m_alternateGrid.resize(rows, columns);
    m_rows = rows;
    m_columns = columns;
    m_scrollTop = 0;
    m_scrollBottom = rows - 1;
    // Saved cursors stay inside the screen, so restoring one never points outside it.
    for (Cursor* cursor : {&m_cursor, &m_savedPrimary, &m_savedAlternate}) {
        if (cursor->row >= rows || cursor->column >= columns)
            cursor->pendingWrap = false;
        cursor->row = std::clamp(cursor->row, 0, rows - 1);
        cursor->column = std::clamp(cursor->column, 0, columns - 1);
    }
    const size_t oldColumns = m_tabStops.size();
    m_tabStops.resize(static_cast<size_t>(columns), false);
    for (size_t column = (oldColumns + 7) / 8 * 8; column < m_tabStops.size(); column += 8)
        m_tabStops[column] = column > 0;
    m_damage.rows.assign(static_cast<size_t>(rows), {});
    // Bringing the scroll-back's lines onto the screen took their styles into the table.
    if (m_styles.needsCompacting())
        compactStyles();
    markAll();
    setDisplayOffset(m_displayOffset);
}

void Emulator::reflowPrimary(int rows, int columns)
{
    Cursor& cursor = m_alternate ? m_savedPrimary : m_cursor;
    // A character printed into the last column leaves the next one to start a new line, however
    // wide the screen becomes meanwhile (as in xterm): it must not land on that character. On a
    // narrower screen the cursor goes just after that character, re-wrapped with its line: the
    // next one follows it there, and starts a new line only if it lands at a row's end (as in tmux).
    const bool narrowing = columns < m_columns;
    const bool wrapPending = cursor.pendingWrap && !narrowing;
    const int cursorAfter = cursor.pendingWrap && narrowing ? 1 : 0;
    std::vector<ScreenRow> screen = m_primaryGrid.takeRows();
    int used = static_cast<int>(screen.size());
    while (used > cursor.row + 1 && isBlankRow(screen[static_cast<size_t>(used - 1)], m_styles))
        --used;

    // Lines are re-wrapped one at a time, and rows that can no longer reach the screen go straight
    // into the new scroll-back: a full scroll-back never exists as rows of cells all at once (that
    // took tens of megabytes for a moment at every resize), and rows' storage is reused.
    const int kept = m_scrollback.size();
    const size_t sourceCount = static_cast<size_t>(kept + used);
    const size_t cursorSource = static_cast<size_t>(kept + cursor.row);
    ScrollbackBuffer reflowed(m_scrollback.capacity());
    std::deque<ScreenRow> pending; // rows cut and not yet placed, the first being row `pendingFirst`
    int pendingFirst = 0;
    std::vector<ScreenRow> spare;
    const auto keepOldest = [&] {
        reflowed.push(pending.front(), m_styles);
        spare.push_back(std::move(pending.front()));
        pending.pop_front();
        ++pendingFirst;
    };
    std::pair<int, int> newCursor{-1, 0};
    ScreenRow fromScrollback;
    LogicalLine line;
    for (size_t i = 0; i < sourceCount; ++i) {
        const bool inScrollback = i < static_cast<size_t>(kept);
        if (inScrollback)
            m_scrollback.at(static_cast<int>(i)).toRow(fromScrollback, m_styles);
        const ScreenRow& row = inScrollback ? fromScrollback : screen[i - static_cast<size_t>(kept)];
        size_t count = row.cells.size();
        if (!row.wrapped) {
            while (count > 0 && m_styles.isPlainBlank(row.cells[count - 1]))
                --count;
        } else if (row.wrappedBeforeWide && count > 0 && row.cells[count - 1].code == 0 &&
                   m_styles.isPlainBlank(row.cells[count - 1])) {
            // The column a wide character skipped, where nothing was written since: the line's
            // text goes on right after the row's other cells, so the character (and an emoji
            // sequence it ends) joins up again.
            --count;
        }
        // The cursor's column is not text of its row: blanks up to it would make rows of their own.
        if (i == cursorSource) {
            const qsizetype column = std::min<qsizetype>(cursor.column + cursorAfter, row.cells.size());
            line.cursorOffset = static_cast<qsizetype>(line.cells.size()) + column;
        }
        line.append(row, count);
        if (row.wrapped && i + 1 < sourceCount)
            continue;
        const auto cursorPlace = line.cut(columns, pending, spare);
        if (cursorPlace.first >= 0)
            newCursor = {pendingFirst + cursorPlace.first, cursorPlace.second};
        line.clear();
        // A row with a screenful after it, and that is not the cursor's or after it, stays above the screen.
        while (static_cast<int>(pending.size()) > rows && (newCursor.first < 0 || pendingFirst < newCursor.first))
            keepOldest();
    }

    const int total = pendingFirst + static_cast<int>(pending.size());
    newCursor.first = std::max(newCursor.first, 0);
    const int firstOnScreen = std::min(std::max(0, total - rows), newCursor.first);
    while (pendingFirst < firstOnScreen)
        keepOldest();
    m_scrollback = std::move(reflowed);
    m_linesScrolledOff += firstOnScreen - kept;

    std::vector<ScreenRow> newScreen(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        if (static_cast<size_t>(row) < pending.size())
            newScreen[static_cast<size_t>(row)] = std::move(pending[static_cast<size_t>(row)]);
        else
            newScreen[static_cast<size_t>(row)].reset(columns, 0);
    }
    m_primaryGrid.setRows(std::move(newScreen), columns);
    cursor.row = newCursor.first - firstOnScreen;
    cursor.column = std::min(newCursor.second, columns - 1);
    cursor.pendingWrap = wrapPending || newCursor.second >= columns;
}

} // namespace velk::term
