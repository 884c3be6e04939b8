#include "Emulator.h"

#include "CharacterWidth.h"
#include "KeyEncoder.h"
#include "MouseEncoder.h"

#include <algorithm>

namespace velk::term {

namespace {

// DEC special graphics for 0x5F..0x7E: the line-drawing set full-screen programs draw boxes with.
constexpr char32_t decGraphics[] = {
    0x00A0, 0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0, 0x00B1, 0x2424, 0x240B, 0x2518,
    0x2510, 0x250C, 0x2514, 0x253C, 0x23BA, 0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C, 0x2524, 0x2534,
    0x252C, 0x2502, 0x2264, 0x2265, 0x03C0, 0x2260, 0x00A3, 0x00B7,
};

char32_t mapCharacter(char designation, char32_t c)
{
    if (designation == '0' && c >= 0x5F && c <= 0x7E)
        return decGraphics[c - 0x5F];
    if (designation == 'A' && c == '#')
        return 0x00A3;
    return c;
}

} // namespace

Emulator::Emulator(int rows, int columns, int scrollbackLines, QObject* parent)
    : QObject(parent)
    , m_parser(*this)
    , m_rows(std::clamp(rows, 1, maxRows))
    , m_columns(std::clamp(columns, 2, maxColumns))
    , m_primaryGrid(m_rows, m_columns)
    , m_alternateGrid(m_rows, m_columns)
    , m_scrollBottom(m_rows - 1)
    , m_scrollback(scrollbackLines)
{
    m_damage.rows.resize(static_cast<size_t>(m_rows));
    resetTabStops();
    m_damage.full = true;
}

Emulator::~Emulator() = default;

void Emulator::feed(QByteArrayView bytes)
{
    // The lock is held for a slice of the output at a time. A slice ends early once the cells its
    // sequences had written for them (repeats, scrolls, erases, the alignment pattern) add up to a
    // few screenfuls, so the painter and the keyboard never wait for more than that, whatever a
    // short sequence asks for. Styles are looked at between slices, so however much comes in one
    // call, the table grows by a bounded number of styles before unused ones go.
    constexpr qsizetype slice = 64 * 1024;
    while (!bytes.isEmpty()) {
        m_mutex.lockForFeeding();
        const Lock lock(m_mutex, std::adopt_lock);
        const int row = m_cursor.row;
        const int column = m_cursor.column;
        m_work = 0;
        bytes = bytes.sliced(m_parser.feed(bytes.first(std::min(slice, bytes.size()))));
        if (m_styles.needsCompacting())
            compactStyles();
        // The cursor is drawn where it was and where it is now.
        markRows(row, row, column, column + 1);
        markCursorRow(m_cursor.column, m_cursor.column + 1);
        flushOutput(true);
        if (std::exchange(m_titleChanged, false))
            Q_EMIT titleChanged(m_title);
    }
}

StyleIndex Emulator::penStyle()
{
    if (!(m_cursor.style == m_penStyle)) {
        m_penStyle = m_cursor.style;
        m_penIndex = m_styles.intern(m_penStyle);
    }
    return m_penIndex;
}

StyleIndex Emulator::erasedStyle()
{
    return m_styles.intern(m_cursor.style.erased());
}

void Emulator::compactStyles()
{
    std::vector<bool> used(m_styles.size(), false);
    m_primaryGrid.markStyles(used);
    m_alternateGrid.markStyles(used);
    const std::vector<StyleIndex> renumbered = m_styles.compact(used);
    m_primaryGrid.renumberStyles(renumbered);
    m_alternateGrid.renumberStyles(renumbered);
    m_penStyle = {};
    m_penIndex = 0;
}

void Emulator::printAscii(const char* text, qsizetype length)
{
    const char designation = m_cursor.charsets.designations[static_cast<size_t>(m_cursor.charsets.shift)];
    if (designation != 'B' || m_modes.insert) {
        for (qsizetype i = 0; i < length; ++i)
            putCharacter(mapCharacter(designation, static_cast<unsigned char>(text[i])), 1);
        return;
    }
    while (length > 0) {
        if (m_cursor.pendingWrap && m_modes.autowrap)
            wrapLine();
        ScreenRow& row = cursorRowCells();
        const int start = m_cursor.column;
        int count = static_cast<int>(std::min<qsizetype>(length, m_columns - start));
        if (row.cells[static_cast<size_t>(start)].shape() != ScreenCell::normal ||
            row.cells[static_cast<size_t>(start + count - 1)].shape() != ScreenCell::normal) {
            const StyleIndex blank = erasedStyle();
            row.splitWide(start, &blank);
            row.splitWide(start + count - 1, &blank);
        }
        if (!row.marks.empty())
            row.dropMarks(start, start + count - 1);
        row.putAscii(start, text, count, penStyle());
        if (!m_modes.autowrap && count < length) {
            // Without autowrap everything past the margin lands in the last column: the last one stays.
            row.cells[static_cast<size_t>(start + count - 1)].code = static_cast<unsigned char>(text[length - 1]);
            count = static_cast<int>(length);
        }
        row.touch(start + count);
        // One column more on each side: the other half of a wide character printed over.
        markCursorRow(std::max(start - 1, 0), std::min(start + count, m_columns - 1));
        text += count;
        length -= count;
        if (start + count >= m_columns) {
            m_cursor.column = m_columns - 1;
            m_cursor.pendingWrap = true;
        } else {
            m_cursor.column = start + count;
            m_cursor.pendingWrap = false; // left pending by a widening, with autowrap off
        }
        m_lastPrinted = static_cast<unsigned char>(text[-1]);
        m_lastPrintedWidth = 1;
    }
}

void Emulator::print(char32_t c)
{
    const char designation = m_cursor.charsets.designations[static_cast<size_t>(m_cursor.charsets.shift)];
    c = mapCharacter(designation, c);
    putCharacter(c, characterWidth(c));
}

void Emulator::putCharacter(char32_t c, int width)
{
    if (width == 0) {
        int column = m_cursor.pendingWrap ? m_cursor.column : m_cursor.column - 1;
        if (column < 0)
            return;
        ScreenRow& row = cursorRowCells();
        if (row.cells[static_cast<size_t>(column)].shape() == ScreenCell::wideTail && column > 0)
            --column;
        row.addMark(column, c);
        markCursorRow(column, column + 1);
        return;
    }
    if (m_cursor.pendingWrap && m_modes.autowrap)
        wrapLine();
    if (width == 2 && m_cursor.column == m_columns - 1) {
        // A wide character does not fit in the last column: it goes to the next line whole, and
        // the last column keeps what it showed, as in xterm.
        if (!m_modes.autowrap)
            return;
        wrapLine(true);
    }
    ScreenRow& row = cursorRowCells();
    const int column = m_cursor.column;
    const StyleIndex blank = erasedStyle();
    if (m_modes.insert) {
        row.insertBlanks(column, width, blank);
        markCursorRow(column, m_columns - 1);
    }
    row.splitWide(column, &blank);
    row.splitWide(column + width - 1, &blank);
    if (!row.marks.empty())
        row.dropMarks(column, column + width - 1);
    const StyleIndex style = penStyle();
    row.cells[static_cast<size_t>(column)] =
        ScreenCell{c, style | (width == 2 ? ScreenCell::wide : ScreenCell::normal)};
    if (width == 2)
        row.cells[static_cast<size_t>(column + 1)] = ScreenCell{0, style | ScreenCell::wideTail};
    row.touch(column + width);
    markCursorRow(std::max(column - 1, 0), std::min(column + width, m_columns - 1));
    if (column + width >= m_columns) {
        m_cursor.column = m_columns - 1;
        m_cursor.pendingWrap = true;
    } else {
        m_cursor.column = column + width;
        m_cursor.pendingWrap = false;
    }
    m_lastPrinted = c;
    m_lastPrintedWidth = width;
}

void Emulator::repeatLast(int count)
{
    if (m_lastPrinted == 0)
        return;
    const int width = std::max(m_lastPrintedWidth, 1);
    const int perRow = m_columns / width;
    const char32_t c = m_lastPrinted;
    // The character goes in up to a row at a time, as a run of printed text does.
    while (count > 0) {
        const bool wrap = m_cursor.pendingWrap && m_modes.autowrap;
        // As when printed: a wide character goes to the next line whole.
        const bool wideAtEdge = !wrap && width == 2 && m_cursor.column == m_columns - 1;
        if (wideAtEdge && !m_modes.autowrap)
            return;
        if (wrap || wideAtEdge) {
            count -= skippedRepeatRows(count, perRow) * perRow;
            wrapLine(wideAtEdge);
        }
        ScreenRow& row = cursorRowCells();
        const int start = m_cursor.column;
        const int written = std::min(count, (m_columns - start) / width);
        const int end = start + written * width;
        spend(end - start);
        const StyleIndex blank = erasedStyle();
        if (m_modes.insert) {
            row.insertBlanks(start, end - start, blank);
            markCursorRow(start, m_columns - 1);
        }
        row.splitWide(start, &blank);
        row.splitWide(end - 1, &blank);
        if (!row.marks.empty())
            row.dropMarks(start, end - 1);
        const StyleIndex style = penStyle();
        if (width == 1) {
            row.fill(start, written, ScreenCell{c, style});
        } else {
            for (int column = start; column < end; column += 2) {
                row.cells[static_cast<size_t>(column)] = ScreenCell{c, style | ScreenCell::wide};
                row.cells[static_cast<size_t>(column + 1)] = ScreenCell{0, style | ScreenCell::wideTail};
            }
        }
        row.touch(end);
        markCursorRow(std::max(start - 1, 0), std::min(end, m_columns - 1));
        // Without autowrap the rest would go one by one into the last column, which shows c already.
        count = m_modes.autowrap ? count - written : 0;
        if (end >= m_columns) {
            m_cursor.column = m_columns - 1;
            m_cursor.pendingWrap = true;
        } else {
            m_cursor.column = end;
            m_cursor.pendingWrap = false;
        }
    }
}

int Emulator::skippedRepeatRows(int count, int perRow)
{
    // The rows still to come, each begun on a new line; the last may be partial.
    const int rowsLeft = (count + perRow - 1) / perRow;
    int needed = 0;
    if (m_cursor.row == m_scrollBottom) {
        // Each row scrolls the region: only the last region's worth shows, and before them those
        // the scroll-back would still hold. A skipped row is one that would have come and gone.
        const bool keep = !m_alternate && m_scrollTop == 0;
        needed = m_scrollBottom - m_scrollTop + 1 + (keep ? m_scrollback.capacity() : 0);
        const int skipped = std::max(rowsLeft - needed, 0);
        if (keep)
            m_linesScrolledOff += skipped;
        return skipped;
    }
    if (m_cursor.row == m_rows - 1) {
        // Below the region every row is written over the same one: two whole rows leave it as
        // any number of them would (in insert mode the first still shifts what was there), then
        // the last.
        needed = 3;
        return std::max(rowsLeft - needed, 0);
    }
    return 0;
}

void Emulator::spend(qint64 cells)
{
    m_work += cells;
    if (m_work >= workPerHold)
        m_parser.pause();
}

void Emulator::wrapLine(bool beforeWide)
{
    // A row rewritten in place and wrapped again says how it wraps now, not how it wrapped before.
    ScreenRow& row = cursorRowCells();
    row.wrapped = true;
    row.wrappedBeforeWide = beforeWide;
    m_cursor.column = 0;
    lineFeed();
}

void Emulator::lineFeed()
{
    m_cursor.pendingWrap = false;
    if (m_cursor.row == m_scrollBottom)
        scrollUp(1);
    else if (m_cursor.row < m_rows - 1)
        ++m_cursor.row;
}

void Emulator::reverseIndex()
{
    m_cursor.pendingWrap = false;
    if (m_cursor.row == m_scrollTop)
        scrollDown(1);
    else if (m_cursor.row > 0)
        --m_cursor.row;
}

void Emulator::scrollUp(int count)
{
    const int top = m_scrollTop;
    const int bottom = m_scrollBottom;
    count = std::clamp(count, 0, bottom - top + 1);
    spend(static_cast<qint64>(count) * m_columns);
    const bool keep = !m_alternate && top == 0;
    const StyleIndex style = erasedStyle();
    for (int i = 0; i < count; ++i) {
        grid().scrollUp(top, bottom, style, [&](const ScreenRow& row) {
            if (keep)
                pushToScrollback(row);
        });
    }
    markRows(top, bottom, 0, m_columns - 1);
}

void Emulator::scrollDown(int count)
{
    const int top = m_scrollTop;
    const int bottom = m_scrollBottom;
    count = std::clamp(count, 0, bottom - top + 1);
    spend(static_cast<qint64>(count) * m_columns);
    const StyleIndex style = erasedStyle();
    for (int i = 0; i < count; ++i)
        grid().scrollDown(top, bottom, style);
    markRows(top, bottom, 0, m_columns - 1);
}

void Emulator::pushToScrollback(const ScreenRow& row)
{
    m_scrollback.push(row, m_styles);
    ++m_linesScrolledOff;
    if (m_displayOffset > 0)
        m_displayOffset = std::min(m_displayOffset + 1, m_scrollback.size());
}

void Emulator::insertLines(int count)
{
    if (m_cursor.row < m_scrollTop || m_cursor.row > m_scrollBottom)
        return;
    count = std::clamp(count, 1, m_scrollBottom - m_cursor.row + 1);
    spend(static_cast<qint64>(count) * m_columns);
    const StyleIndex style = erasedStyle();
    for (int i = 0; i < count; ++i)
        grid().scrollDown(m_cursor.row, m_scrollBottom, style);
    markRows(m_cursor.row, m_scrollBottom, 0, m_columns - 1);
    m_cursor.column = 0;
    m_cursor.pendingWrap = false;
}

void Emulator::deleteLines(int count)
{
    if (m_cursor.row < m_scrollTop || m_cursor.row > m_scrollBottom)
        return;
    count = std::clamp(count, 1, m_scrollBottom - m_cursor.row + 1);
    spend(static_cast<qint64>(count) * m_columns);
    const StyleIndex style = erasedStyle();
    for (int i = 0; i < count; ++i)
        grid().scrollUp(m_cursor.row, m_scrollBottom, style, [](const ScreenRow&) {});
    markRows(m_cursor.row, m_scrollBottom, 0, m_columns - 1);
    m_cursor.column = 0;
    m_cursor.pendingWrap = false;
}

void Emulator::moveCursor(int row, int column)
{
    const int top = m_cursor.originMode ? m_scrollTop : 0;
    const int bottom = m_cursor.originMode ? m_scrollBottom : m_rows - 1;
    m_cursor.row = std::clamp(row, top, bottom);
    m_cursor.column = std::clamp(column, 0, m_columns - 1);
    m_cursor.pendingWrap = false;
}

void Emulator::moveCursorRelative(int rows, int columns)
{
    // Vertical moves stop at the scrolling region's edge when they start inside it.
    int row = m_cursor.row + rows;
    if (rows < 0)
        row = std::max(row, m_cursor.row >= m_scrollTop ? m_scrollTop : 0);
    else if (rows > 0)
        row = std::min(row, m_cursor.row <= m_scrollBottom ? m_scrollBottom : m_rows - 1);
    m_cursor.row = std::clamp(row, 0, m_rows - 1);
    m_cursor.column = std::clamp(m_cursor.column + columns, 0, m_columns - 1);
    m_cursor.pendingWrap = false;
}

void Emulator::resetTabStops()
{
    m_tabStops.assign(static_cast<size_t>(m_columns), false);
    for (int column = 8; column < m_columns; column += 8)
        m_tabStops[static_cast<size_t>(column)] = true;
}

void Emulator::tab(int count)
{
    int column = m_cursor.column;
    for (int i = 0; i < count && column < m_columns - 1; ++i) {
        ++column;
        while (column < m_columns - 1 && !m_tabStops[static_cast<size_t>(column)])
            ++column;
    }
    // A tab at the last column goes nowhere and, as in xterm, leaves a pending wrap pending.
    if (column == m_cursor.column)
        return;
    m_cursor.column = column;
    m_cursor.pendingWrap = false;
}

void Emulator::backTab(int count)
{
    int column = m_cursor.column;
    for (int i = 0; i < count && column > 0; ++i) {
        --column;
        while (column > 0 && !m_tabStops[static_cast<size_t>(column)])
            --column;
    }
    m_cursor.column = column;
    m_cursor.pendingWrap = false;
}

void Emulator::eraseCells(ScreenRow& row, int first, int last, StyleIndex style, bool selective)
{
    if (!selective) {
        row.erase(first, last, style);
        return;
    }
    // Runs of cells without the protection a program gave them; both halves of a wide character
    // share their style, so a run never cuts one.
    const auto isProtected = [&](int column) {
        return (m_styles.at(row.cells[static_cast<size_t>(column)].style()).flags & PackedStyle::protectedCell) != 0;
    };
    last = std::min(last, m_columns - 1);
    for (int column = std::max(first, 0); column <= last;) {
        while (column <= last && isProtected(column))
            ++column;
        const int runFirst = column;
        while (column <= last && !isProtected(column))
            ++column;
        if (runFirst < column)
            row.erase(runFirst, column - 1, style);
    }
}

void Emulator::eraseInLine(int mode, bool selective)
{
    ScreenRow& row = cursorRowCells();
    const StyleIndex style = erasedStyle();
    const int column = m_cursor.column;
    switch (mode) {
    case 0:
        eraseCells(row, column, m_columns - 1, style, selective);
        row.wrapped = false;
        row.wrappedBeforeWide = false;
        markCursorRow(std::max(column - 1, 0), m_columns - 1);
        break;
    case 1:
        eraseCells(row, 0, column, style, selective);
        markCursorRow(0, std::min(column + 1, m_columns - 1));
        break;
    case 2:
        eraseCells(row, 0, m_columns - 1, style, selective);
        row.wrapped = false;
        row.wrappedBeforeWide = false;
        markCursorRow(0, m_columns - 1);
        break;
    default:
        break;
    }
}

void Emulator::eraseInDisplay(int mode, bool selective)
{
    spend(static_cast<qint64>(m_rows) * m_columns);
    const StyleIndex style = erasedStyle();
    const auto eraseRow = [&](int row) {
        if (selective)
            eraseCells(grid().row(row), 0, m_columns - 1, style, true);
        else
            grid().row(row).reset(m_columns, style);
    };
    switch (mode) {
    case 0:
        eraseInLine(0, selective);
        for (int row = m_cursor.row + 1; row < m_rows; ++row)
            eraseRow(row);
        markRows(m_cursor.row, m_rows - 1, 0, m_columns - 1);
        break;
    case 1:
        for (int row = 0; row < m_cursor.row; ++row)
            eraseRow(row);
        eraseInLine(1, selective);
        markRows(0, m_cursor.row, 0, m_columns - 1);
        break;
    case 2:
        for (int row = 0; row < m_rows; ++row)
            eraseRow(row);
        ++m_screenErasures;
        markAll();
        break;
    case 3:
        // `clear` asks for this: the scroll-back goes too.
        if (!selective && !m_alternate && m_scrollback.size() > 0) {
            m_scrollback.clear();
            setDisplayOffset(0);
            markAll();
        }
        break;
    default:
        break;
    }
}

void Emulator::saveCursor()
{
    (m_alternate ? m_savedAlternate : m_savedPrimary) = m_cursor;
}

void Emulator::restoreCursor()
{
    // With nothing saved this is the power-on cursor: home, default colours.
    m_cursor = m_alternate ? m_savedAlternate : m_savedPrimary;
    m_cursor.row = std::clamp(m_cursor.row, 0, m_rows - 1);
    m_cursor.column = std::clamp(m_cursor.column, 0, m_columns - 1);
    if (m_cursor.originMode)
        m_cursor.row = std::clamp(m_cursor.row, m_scrollTop, m_scrollBottom);
    if (m_cursor.style.link > m_hyperlinks.size())
        m_cursor.style.link = 0;
}

void Emulator::switchScreen(bool alternate, bool clear)
{
    if (alternate == m_alternate)
        return;
    m_alternate = alternate;
    if (alternate && clear) {
        m_alternateGrid.clear(erasedStyle());
        ++m_screenErasures;
    }
    setDisplayOffset(0);
    markAll();
}

void Emulator::screenAlignment()
{
    // DECALN: the screen full of E for lining up, margins and cursor reset.
    m_scrollTop = 0;
    m_scrollBottom = m_rows - 1;
    m_cursor.originMode = false;
    spend(static_cast<qint64>(m_rows) * m_columns);
    for (int row = 0; row < m_rows; ++row) {
        ScreenRow& cells = grid().row(row);
        cells.reset(m_columns, 0);
        for (ScreenCell& cell : cells.cells)
            cell.code = U'E';
        cells.touch(m_columns);
    }
    m_cursor.row = 0;
    m_cursor.column = 0;
    m_cursor.pendingWrap = false;
    markAll();
}

void Emulator::softReset()
{
    // DECSTR: modes and cursor state back to their defaults; the screen's text stays.
    m_modes.insert = false;
    m_modes.autowrap = true;
    m_modes.cursorVisible = true;
    m_modes.applicationCursorKeys = false;
    m_modes.applicationKeypad = false;
    m_scrollTop = 0;
    m_scrollBottom = m_rows - 1;
    m_cursor.style = {};
    m_cursor.charsets = {};
    m_cursor.originMode = false;
    m_cursor.pendingWrap = false;
    m_savedPrimary = m_savedAlternate = Cursor{};
}

void Emulator::fullReset()
{
    switchScreen(false, false);
    m_modes = {};
    m_cursor = {};
    m_savedPrimary = m_savedAlternate = Cursor{};
    m_scrollTop = 0;
    m_scrollBottom = m_rows - 1;
    m_primaryGrid.clear(0);
    m_alternateGrid.clear(0);
    ++m_screenErasures;
    m_hyperlinks.clear();
    m_lastPrinted = 0;
    m_cursorShape = CursorShape::block;
    m_cursorBlinking = true;
    resetTabStops();
    markAll();
}

void Emulator::reply(const QByteArray& bytes)
{
    m_pendingOutput += bytes;
}

void Emulator::sendKey(TerminalKey key, KeyModifiers modifiers)
{
    const Lock lock(m_mutex);
    reply(KeyEncoder::key(key, modifiers, keyboardModes()));
    flushOutput();
}

void Emulator::sendText(QStringView text, KeyModifiers modifiers)
{
    const Lock lock(m_mutex);
    reply(KeyEncoder::text(text, modifiers));
    flushOutput();
}

void Emulator::paste(QStringView text)
{
    const Lock lock(m_mutex);
    QString cleaned = text.toString();
    // Line ends are typed as Enter would type them, and an ESC in the text could end the
    // bracketed paste early and make the rest run as typed commands.
    cleaned.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    cleaned.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    cleaned.remove(QChar(0x1b));
    if (m_modes.bracketedPaste)
        reply("\x1b[200~");
    reply(cleaned.toUtf8());
    if (m_modes.bracketedPaste)
        reply("\x1b[201~");
    flushOutput();
}

void Emulator::setFocused(bool focused)
{
    const Lock lock(m_mutex);
    if (!m_modes.focusReporting)
        return;
    reply(focused ? "\x1b[I" : "\x1b[O");
    flushOutput();
}

bool Emulator::sendMouse(const MouseEvent& event)
{
    const Lock lock(m_mutex);
    const QByteArray bytes = MouseEncoder::encode(event, m_modes.mouse);
    if (bytes.isEmpty())
        return false;
    reply(bytes);
    flushOutput();
    return true;
}

void Emulator::setDisplayOffset(int offset)
{
    const Lock lock(m_mutex);
    offset = std::clamp(offset, 0, m_alternate ? 0 : m_scrollback.size());
    if (offset == m_displayOffset)
        return;
    m_displayOffset = offset;
    markAll();
    Q_EMIT displayOffsetChanged(offset);
}

void Emulator::lineCells(LineNumber line, std::vector<Cell>& out) const
{
    const Lock lock(m_mutex);
    if (line >= firstScreenLine()) {
        const qint64 index = line - firstScreenLine();
        if (index >= m_rows) {
            out.assign(static_cast<size_t>(m_columns), Cell{});
            return;
        }
        // Every field of every cell is written below: the cells of the last call are reused as they
        // are, so a frame allocates nothing.
        out.resize(static_cast<size_t>(m_columns));
        const ScreenRow& row = grid().row(static_cast<int>(index));
        StyleIndex lastIndex = 0;
        CellStyle lastStyle;
        for (int column = 0; column < m_columns; ++column) {
            const ScreenCell& source = row.cells[static_cast<size_t>(column)];
            Cell& cell = out[static_cast<size_t>(column)];
            if (source.style() != lastIndex) {
                lastIndex = source.style();
                lastStyle = unpackStyle(m_styles.at(lastIndex));
            }
            cell.style = lastStyle;
            if (source.shape() == ScreenCell::wideTail) {
                cell.width = 0;
                cell.characters.clear();
                continue;
            }
            cell.width = source.shape() == ScreenCell::wide ? 2 : 1;
            if (source.code == 0 && !source.marks()) {
                cell.characters.clear();
                continue;
            }
            cell.characters.assign(1, source.code);
            if (source.marks()) {
                if (const std::u32string* marks = row.marksAt(column))
                    cell.characters += *marks;
            }
        }
        return;
    }
    if (line < firstRetainedLine()) {
        out.assign(static_cast<size_t>(m_columns), Cell{});
        return;
    }
    m_scrollback.at(static_cast<int>(line - firstRetainedLine())).toCells(m_columns, out);
}

QString Emulator::lineText(LineNumber line) const
{
    const Lock lock(m_mutex);
    QString text;
    if (line < firstScreenLine()) {
        if (line >= firstRetainedLine())
            text = m_scrollback.at(static_cast<int>(line - firstRetainedLine())).text();
    } else if (line - firstScreenLine() < m_rows) {
        const ScreenRow& row = grid().row(static_cast<int>(line - firstScreenLine()));
        std::u32string characters;
        characters.reserve(static_cast<size_t>(m_columns));
        for (int column = 0; column < m_columns; ++column)
            row.appendText(column, characters);
        text = QString::fromUcs4(characters.data(), static_cast<qsizetype>(characters.size()));
    }
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    text.truncate(end);
    return text;
}

bool Emulator::isLineWrapped(LineNumber line) const
{
    const Lock lock(m_mutex);
    if (line < firstRetainedLine())
        return false;
    if (line < firstScreenLine())
        return m_scrollback.at(static_cast<int>(line - firstRetainedLine())).isWrapped();
    const qint64 index = line - firstScreenLine();
    return index < m_rows && grid().row(static_cast<int>(index)).wrapped;
}

QStringList Emulator::visibleRows() const
{
    const Lock lock(m_mutex);
    QStringList rows;
    rows.reserve(m_rows);
    for (int row = 0; row < m_rows; ++row)
        rows.append(lineText(lineAtVisibleRow(row)));
    return rows;
}

QString Emulator::hyperlinkAt(TextPosition position) const
{
    const Lock lock(m_mutex);
    const qint64 index = position.line - firstScreenLine();
    if (index < 0 || index >= m_rows || position.column < 0 || position.column >= m_columns)
        return {};
    const quint16 link =
        m_styles.at(grid().row(static_cast<int>(index)).cells[static_cast<size_t>(position.column)].style()).link;
    if (link == 0 || link > m_hyperlinks.size())
        return {};
    return m_hyperlinks[link - 1];
}

TerminalDamage Emulator::takeDamage()
{
    const Lock lock(m_mutex);
    TerminalDamage taken = m_damage;
    m_damage.full = false;
    std::fill(m_damage.rows.begin(), m_damage.rows.end(), TerminalDamage::RowRange{});
    return taken;
}

void Emulator::markRows(int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    if (m_damage.full)
        return;
    // While scrolled back, live rows sit at other places on display: repaint everything.
    if (m_displayOffset > 0) {
        markAll();
        return;
    }
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, m_rows - 1);
    firstColumn = std::max(firstColumn, 0);
    lastColumn = std::min(lastColumn, m_columns - 1);
    // A scroll of the whole screen marks every cell: said once, later marks cost nothing.
    if (firstRow == 0 && lastRow == m_rows - 1 && firstColumn == 0 && lastColumn == m_columns - 1) {
        markAll();
        return;
    }
    for (int row = firstRow; row <= lastRow; ++row) {
        TerminalDamage::RowRange& range = m_damage.rows[static_cast<size_t>(row)];
        if (!range.isDirty()) {
            range = {firstColumn, lastColumn};
        } else {
            range.firstColumn = std::min(range.firstColumn, firstColumn);
            range.lastColumn = std::max(range.lastColumn, lastColumn);
        }
    }
}

void Emulator::markAll()
{
    m_damage.full = true;
}

void Emulator::flushOutput(bool answer)
{
    if (m_pendingOutput.isEmpty())
        return;
    const QByteArray bytes = std::exchange(m_pendingOutput, {});
    Q_EMIT outputReady(bytes, answer);
}

} // namespace velk::term
