/*
 * Runs bytes through libvterm and turns the resulting grid into a ScreenSnapshot that can be
 * compared cell by cell. While feed and resize drive the emulator, it calls back through a static
 * table whose user pointer leads to the object, where scrolled-off lines and cursor visibility
 * collect. snapshot reads the grid, the cursor and those two members without changing them. Split
 * wide characters are evened out there, since that needs the cell to the left.
 */
#include "LibvtermScreen.h"

#include <VelkTerm/CharacterWidth.h>

#include <vterm.h>

namespace velk::term::testing {

namespace {

TerminalColor colorOf(const VTermColor& color, bool isDefault)
{
    // Must come first: libvterm flags a default colour on top of its indexed or RGB type, so the
    // tests below would report it as an explicitly chosen colour.
    if (isDefault)
        return {};
    if (VTERM_COLOR_IS_INDEXED(&color))
        return TerminalColor::fromIndex(color.indexed.idx);
    return TerminalColor::fromRgb(color.rgb.red, color.rgb.green, color.rgb.blue);
}

SnapshotCell snapshotCell(const VTermScreenCell& source)
{
    SnapshotCell cell;
    // A cell holds a base character and its combining marks, ended by a zero unless the array is
    // full. The 0xFFFFFFFF marker leaves the text empty.
    for (uint32_t c : source.chars) {
        if (c == 0 || c == 0xFFFFFFFF)
            break;
        cell.text += static_cast<char32_t>(c);
    }
    cell.width = source.width;
    cell.bold = source.attrs.bold;
    cell.italic = source.attrs.italic;
    cell.blink = source.attrs.blink;
    cell.reverse = source.attrs.reverse;
    cell.strike = source.attrs.strike;
    cell.underline = source.attrs.underline;
    cell.foreground = colorOf(source.fg, VTERM_COLOR_IS_DEFAULT_FG(&source.fg));
    cell.background = colorOf(source.bg, VTERM_COLOR_IS_DEFAULT_BG(&source.bg));
    return normalizedCell(cell);
}

QString lineText(int columns, const VTermScreenCell* cells)
{
    QString text;
    for (int column = 0; column < columns; ++column) {
        const VTermScreenCell& cell = cells[column];
        if (cell.chars[0] == 0xFFFFFFFF)
            continue; // the second half of a wide character
        if (cell.chars[0] == 0) {
            text += QLatin1Char(' ');
            continue;
        }
        for (uint32_t c : cell.chars) {
            if (c == 0)
                break;
            text += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        }
    }
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

void dropOutput(const char*, size_t, void*) {}

// Entries match libvterm's struct by position, so the nulls hold places. libvterm keeps the
// pointer, hence the static lifetime. With no pop callback, a growing screen takes no lines back
// from m_scrollback.
const VTermScreenCallbacks callbacks = {
    nullptr,
    nullptr,
    nullptr,
    [](VTermProp property, VTermValue* value, void* user) {
        return LibvtermScreen::setPropertyThunk(static_cast<int>(property), value, user);
    },
    nullptr,
    nullptr,
    [](int columns, const VTermScreenCell* cells, void* user) {
        return LibvtermScreen::pushLineThunk(columns, cells, user);
    },
    nullptr,
};

} // namespace

LibvtermScreen::LibvtermScreen(int rows, int columns)
    : m_terminal(vterm_new(rows, columns))
    , m_screen(vterm_obtain_screen(m_terminal))
    , m_rows(rows)
    , m_columns(columns)
{
    vterm_set_utf8(m_terminal, 1);
    // With a callback set, replies no longer gather in libvterm's own output buffer, which nothing
    // here empties.
    vterm_output_set_callback(m_terminal, dropOutput, nullptr);
    vterm_screen_enable_altscreen(m_screen, 1);
    // Set before the reset so that the properties it announces, cursor visibility among them,
    // reach setPropertyThunk. libvterm stores this pointer, so the object must stay at its
    // address.
    vterm_screen_set_callbacks(m_screen, &callbacks, this);
    vterm_screen_reset(m_screen, 1);
}

LibvtermScreen::~LibvtermScreen()
{
    vterm_free(m_terminal);
}

void LibvtermScreen::feed(QByteArrayView bytes)
{
    vterm_input_write(m_terminal, bytes.data(), static_cast<size_t>(bytes.size()));
    vterm_screen_flush_damage(m_screen);
}

void LibvtermScreen::resize(int rows, int columns)
{
    m_rows = rows;
    m_columns = columns;
    vterm_set_size(m_terminal, rows, columns);
    vterm_screen_flush_damage(m_screen);
}

int LibvtermScreen::pushLineThunk(int columns, const void* cells, void* user)
{
    auto* self = static_cast<LibvtermScreen*>(user);
    self->m_scrollback.append(lineText(columns, static_cast<const VTermScreenCell*>(cells)));
    return 1;
}

int LibvtermScreen::setPropertyThunk(int property, void* value, void* user)
{
    auto* self = static_cast<LibvtermScreen*>(user);
    if (property == VTERM_PROP_CURSORVISIBLE)
        self->m_cursorVisible = static_cast<VTermValue*>(value)->boolean;
    // Accepts every property; a zero would make libvterm refuse the change.
    return 1;
}

ScreenSnapshot LibvtermScreen::snapshot() const
{
    ScreenSnapshot snapshot;
    snapshot.rows = m_rows;
    snapshot.columns = m_columns;
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(m_screen, VTermPos{row, column}, &cell);
            SnapshotCell converted = snapshotCell(cell);
            if (cell.chars[0] == 0xFFFFFFFF) {
                // Cells are appended row by row, so back() is the cell to the left; in column 0 it
                // would be the previous row's last cell.
                SnapshotCell* first = column > 0 ? &snapshot.cells.back() : nullptr;
                // If 'a' was printed over the left half of a wide character, its width of 1 gives
                // the split away; an intact first half measures 2 and takes the else branch.
                if (first == nullptr || (!first->text.empty() && characterWidth(first->text.front()) == 1)) {
                    // libvterm keeps the second half of a wide character whose first half was
                    // overwritten or deleted (even at the start of a row); xterm and we blank it.
                    if (first != nullptr)
                        first->width = 1;
                    converted = normalizedCell(SnapshotCell{});
                } else {
                    // libvterm marks the second half of a wide character this way; we give it
                    // width 0 and the style of the first half.
                    converted = *first;
                    converted.text.clear();
                    converted.width = 0;
                }
            } else if (converted.width == 1 && !converted.text.empty() && characterWidth(converted.text.front()) == 2) {
                // libvterm keeps the first half of a wide character whose second half was printed
                // over, erased or pushed off the row, as a narrow character; xterm and we blank it
                // (the blank's background is compared as for the other split halves).
                converted = normalizedCell(SnapshotCell{});
            }
            snapshot.cells.push_back(converted);
        }
    }
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(m_terminal), &cursor);
    snapshot.cursorRow = cursor.row;
    // Keeps the column inside the grid: with 80 columns, a reported 80 becomes 79.
    snapshot.cursorColumn = std::min(cursor.col, m_columns - 1);
    snapshot.cursorVisible = m_cursorVisible;
    snapshot.scrollback = m_scrollback;
    return snapshot;
}

} // namespace velk::term::testing
