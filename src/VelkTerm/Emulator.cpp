#include "Emulator.h"

#include "KeyEncoder.h"

#include <vterm.h>

#include <algorithm>
#include <cstring>

namespace velk::term {

namespace {

constexpr uint32_t wideContinuation = 0xFFFFFFFF;
// libvterm 0.1 writes past its buffers when wide and combining characters meet a screen only a
// column or two wide; no terminal is useful that narrow anyway.
constexpr int minimumColumns = 8;

TerminalColor toColor(const VTermColor& color, bool isForeground)
{
    if (isForeground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color))
        return {};
    if (VTERM_COLOR_IS_INDEXED(&color))
        return TerminalColor::fromIndex(color.indexed.idx);
    return TerminalColor::fromRgb(color.rgb.red, color.rgb.green, color.rgb.blue);
}

VTermColor toVTermColor(const TerminalColor& color, const VTermColor& defaultColor)
{
    VTermColor result;
    switch (color.kind) {
    case TerminalColor::Kind::defaultColor:
        return defaultColor;
    case TerminalColor::Kind::indexed:
        vterm_color_indexed(&result, color.index);
        return result;
    case TerminalColor::Kind::rgb:
        vterm_color_rgb(&result, color.red, color.green, color.blue);
        return result;
    }
    return defaultColor;
}

bool isPlainBlank(const VTermScreenCell& cell)
{
    return (cell.chars[0] == 0 || (cell.chars[0] == ' ' && cell.chars[1] == 0)) && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) &&
           !cell.attrs.reverse && !cell.attrs.underline && !cell.attrs.strike;
}

void toCell(const VTermScreenCell& source, Cell& cell)
{
    cell.characters = {};
    if (source.chars[0] == wideContinuation) {
        cell.width = 0;
    } else {
        cell.width = static_cast<quint8>(std::clamp<int>(source.width, 1, 2));
        for (int i = 0; i < Cell::maxCharacters && source.chars[i]; ++i)
            cell.characters[static_cast<size_t>(i)] = source.chars[i];
    }
    cell.style.foreground = toColor(source.fg, true);
    cell.style.background = toColor(source.bg, false);
    cell.style.bold = source.attrs.bold;
    cell.style.italic = source.attrs.italic;
    cell.style.blink = source.attrs.blink;
    cell.style.reverse = source.attrs.reverse;
    cell.style.strike = source.attrs.strike;
    cell.style.underline = static_cast<quint8>(source.attrs.underline);
}

} // namespace

struct Emulator::Callbacks {
    static Emulator* self(void* user) { return static_cast<Emulator*>(user); }

    static int damage(VTermRect rect, void* user)
    {
        self(user)->markRows(rect.start_row, rect.end_row - 1, rect.start_col, rect.end_col - 1);
        return 1;
    }

    static int moverect(VTermRect dest, VTermRect, void* user)
    {
        self(user)->markRows(dest.start_row, dest.end_row - 1, 0, self(user)->m_columns - 1);
        return 1;
    }

    static int movecursor(VTermPos pos, VTermPos oldpos, int, void* user)
    {
        Emulator* emulator = self(user);
        emulator->markRows(oldpos.row, oldpos.row, oldpos.col, oldpos.col + 1);
        emulator->markRows(pos.row, pos.row, pos.col, pos.col + 1);
        return 1;
    }

    static int settermprop(VTermProp prop, VTermValue* value, void* user)
    {
        Emulator* emulator = self(user);
        switch (prop) {
        case VTERM_PROP_TITLE: {
            const QString title = QString::fromUtf8(value->string ? value->string : "");
            if (title != emulator->m_title) {
                emulator->m_title = title;
                Q_EMIT emulator->titleChanged(title);
            }
            return 1;
        }
        case VTERM_PROP_ALTSCREEN:
            emulator->m_alternateScreen = value->boolean;
            emulator->setDisplayOffset(0);
            emulator->markAll();
            return 1;
        case VTERM_PROP_CURSORVISIBLE:
            emulator->m_cursorVisible = value->boolean;
            emulator->markRows(emulator->cursorRow(), emulator->cursorRow(), 0, emulator->m_columns - 1);
            return 1;
        default:
            // Mouse modes are accepted and ignored: mouse events stay with the view.
            return 1;
        }
    }

    static int bell(void* user)
    {
        Q_EMIT self(user)->bell();
        return 1;
    }

    static int resize(int, int, void* user)
    {
        self(user)->markAll();
        return 1;
    }

    static int pushline(int columns, const VTermScreenCell* cells, void* user)
    {
        self(user)->pushScrollbackLine(columns, cells);
        return 1;
    }

    static int popline(int columns, VTermScreenCell* cells, void* user)
    {
        return self(user)->popScrollbackLine(columns, cells) ? 1 : 0;
    }

    static int osc(const char* command, size_t length, void* user)
    {
        const QByteArrayView text(command, static_cast<qsizetype>(length));
        if (text.startsWith("7;")) {
            Q_EMIT self(user)->currentDirectoryReported(QString::fromUtf8(text.sliced(2)));
            return 1;
        }
        return 0;
    }

    static void output(const char* bytes, size_t length, void* user)
    {
        self(user)->m_pendingOutput.append(bytes, static_cast<qsizetype>(length));
    }

    static const VTermScreenCallbacks screen;
    static const VTermParserCallbacks fallbacks;
};

const VTermScreenCallbacks Emulator::Callbacks::screen = {
    &Callbacks::damage,
    &Callbacks::moverect,
    &Callbacks::movecursor,
    &Callbacks::settermprop,
    &Callbacks::bell,
    &Callbacks::resize,
    &Callbacks::pushline,
    &Callbacks::popline,
};

const VTermParserCallbacks Emulator::Callbacks::fallbacks = {
    nullptr, // text
    nullptr, // control
    nullptr, // escape
    nullptr, // csi
    &Callbacks::osc,
    nullptr, // dcs
    nullptr, // resize
};

Emulator::Emulator(int rows, int columns, int scrollbackLines, QObject* parent)
    : QObject(parent)
    , m_rows(std::max(rows, 1))
    , m_columns(std::max(columns, minimumColumns))
    , m_scrollback(scrollbackLines)
{
    m_damage.rows.resize(static_cast<size_t>(m_rows));
    m_vterm = vterm_new(m_rows, m_columns);
    vterm_set_utf8(m_vterm, 1);
    vterm_output_set_callback(m_vterm, &Callbacks::output, this);
    m_screen = vterm_obtain_screen(m_vterm);
    vterm_screen_set_callbacks(m_screen, &Callbacks::screen, this);
    vterm_screen_set_unrecognised_fallbacks(m_screen, &Callbacks::fallbacks, this);
    // Scroll merging reports a whole scrolled region once per write instead of once per line feed.
    vterm_screen_set_damage_merge(m_screen, VTERM_DAMAGE_SCROLL);
    vterm_screen_enable_altscreen(m_screen, 1);
    vterm_screen_reset(m_screen, 1);
    m_damage.full = true;
}

Emulator::~Emulator()
{
    vterm_free(m_vterm);
}

void Emulator::resize(int rows, int columns)
{
    rows = std::max(rows, 1);
    columns = std::max(columns, minimumColumns);
    if (rows == m_rows && columns == m_columns)
        return;
    const bool shrinks = rows < m_rows || columns < m_columns;
    m_rows = rows;
    m_columns = columns;
    m_damage.rows.assign(static_cast<size_t>(m_rows), {});
    vterm_set_size(m_vterm, rows, columns);
    if (shrinks)
        clampSavedCursor();
    vterm_screen_flush_damage(m_screen);
    markAll();
    setDisplayOffset(m_displayOffset);
}

void Emulator::clampSavedCursor()
{
    // libvterm 0.1 keeps a saved cursor (DECSC, and the one mode 1049 restores on leaving the
    // alternate screen) where it was when the screen shrinks; restoring it then writes outside the
    // screen's memory. Program output must never be able to do that, so the saved cursor is moved
    // inside the new size here.
    const auto write = [this](const QByteArray& bytes) { vterm_input_write(m_vterm, bytes.constData(), bytes.size()); };
    const auto moveTo = [](int row, int column) {
        return QByteArray("\x1b[").append(QByteArray::number(row + 1)).append(';').append(QByteArray::number(column + 1)).append('H');
    };
    VTermState* state = vterm_obtain_state(m_vterm);
    VTermPos current;
    vterm_state_get_cursorpos(state, &current);
    // The scrolling region is not fitted to the new size either; programs that use one set it
    // again when told about the new size. Resetting it homes the cursor, so it goes back after.
    write("\x1b[r");
    if (!m_alternateScreen) {
        // On the main screen a save is what programs do right before they restore, within one
        // burst of output, so the cursor of this moment is as good a saved cursor as any.
        write(moveTo(current.row, current.col));
        write("\x1b" "7");
        return;
    }
    // In the alternate screen the saved cursor is the main screen's, restored when the program
    // leaves: keep its place, only inside the new size. The full-screen program redraws on SIGWINCH.
    write("\x1b" "8");
    VTermPos saved;
    vterm_state_get_cursorpos(state, &saved);
    write(moveTo(std::clamp(saved.row, 0, m_rows - 1), std::clamp(saved.col, 0, m_columns - 1)));
    write("\x1b" "7");
    write(moveTo(current.row, current.col));
}

void Emulator::feed(QByteArrayView bytes)
{
    m_keyboardModes.process(bytes);
    m_reassembler.process(bytes, [this](QByteArrayView ready) {
        const QByteArrayView safe = m_repeatRewriter.rewrite(ready, m_rewriteBuffer, static_cast<qsizetype>(m_rows) * m_columns);
        vterm_input_write(m_vterm, safe.data(), static_cast<size_t>(safe.size()));
    });
    vterm_screen_flush_damage(m_screen);
    flushOutput();
}

void Emulator::sendKey(TerminalKey key, KeyModifiers modifiers)
{
    m_pendingOutput.append(KeyEncoder::key(key, modifiers, m_keyboardModes.modes()));
    flushOutput();
}

void Emulator::sendText(QStringView text, KeyModifiers modifiers)
{
    m_pendingOutput.append(KeyEncoder::text(text, modifiers));
    flushOutput();
}

void Emulator::paste(QStringView text)
{
    QString cleaned = text.toString();
    // Line ends are typed as Enter would type them, and an ESC in the text could end the
    // bracketed paste early and make the rest run as typed commands.
    cleaned.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    cleaned.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    cleaned.remove(QChar(0x1b));
    vterm_keyboard_start_paste(m_vterm);
    m_pendingOutput.append(cleaned.toUtf8());
    vterm_keyboard_end_paste(m_vterm);
    flushOutput();
}

int Emulator::cursorRow() const
{
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(m_vterm), &pos);
    return pos.row;
}

int Emulator::cursorColumn() const
{
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(m_vterm), &pos);
    return pos.col;
}

void Emulator::setDisplayOffset(int offset)
{
    offset = std::clamp(offset, 0, m_alternateScreen ? 0 : m_scrollback.size());
    if (offset == m_displayOffset)
        return;
    m_displayOffset = offset;
    markAll();
    Q_EMIT displayOffsetChanged(offset);
}

void Emulator::lineCells(LineNumber line, std::vector<Cell>& out) const
{
    if (line >= firstScreenLine()) {
        out.resize(static_cast<size_t>(m_columns));
        const int row = static_cast<int>(line - firstScreenLine());
        if (row >= m_rows) {
            std::fill(out.begin(), out.end(), Cell{});
            return;
        }
        VTermScreenCell source;
        for (int column = 0; column < m_columns; ++column) {
            vterm_screen_get_cell(m_screen, VTermPos{row, column}, &source);
            toCell(source, out[static_cast<size_t>(column)]);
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
    QString text;
    if (line < firstScreenLine()) {
        if (line >= firstRetainedLine())
            text = m_scrollback.at(static_cast<int>(line - firstRetainedLine())).text();
    } else {
        std::vector<Cell> cells;
        lineCells(line, cells);
        text.reserve(m_columns);
        for (const Cell& cell : cells)
            cell.appendTo(text);
    }
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    text.truncate(end);
    return text;
}

QStringList Emulator::visibleRows() const
{
    QStringList rows;
    rows.reserve(m_rows);
    for (int row = 0; row < m_rows; ++row)
        rows.append(lineText(lineAtVisibleRow(row)));
    return rows;
}

TerminalDamage Emulator::takeDamage()
{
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

void Emulator::pushScrollbackLine(int columns, const void* cells)
{
    const auto* source = static_cast<const VTermScreenCell*>(cells);
    // Most lines end long before the right margin; their blank tail is not stored anyway.
    while (columns > 0 && isPlainBlank(source[columns - 1]))
        --columns;
    m_cellBuffer.resize(static_cast<size_t>(columns));
    for (int column = 0; column < columns; ++column)
        toCell(source[column], m_cellBuffer[static_cast<size_t>(column)]);
    m_scrollback.push(ScrollbackLine::fromCells(m_cellBuffer));
    ++m_linesScrolledOff;
    if (m_displayOffset > 0)
        m_displayOffset = std::min(m_displayOffset + 1, m_scrollback.size());
}

bool Emulator::popScrollbackLine(int columns, void* cells)
{
    ScrollbackLine line;
    if (!m_scrollback.popNewest(line))
        return false;
    --m_linesScrolledOff;
    m_displayOffset = std::min(m_displayOffset, m_scrollback.size());
    line.toCells(columns, m_cellBuffer);

    VTermColor defaultForeground;
    VTermColor defaultBackground;
    vterm_state_get_default_colors(vterm_obtain_state(m_vterm), &defaultForeground, &defaultBackground);
    auto* target = static_cast<VTermScreenCell*>(cells);
    for (int column = 0; column < columns; ++column) {
        const Cell& cell = m_cellBuffer[static_cast<size_t>(column)];
        VTermScreenCell& out = target[column];
        std::memset(&out, 0, sizeof out);
        if (cell.width == 0) {
            out.chars[0] = wideContinuation;
        } else {
            for (int i = 0; i < Cell::maxCharacters; ++i)
                out.chars[i] = cell.characters[static_cast<size_t>(i)];
        }
        out.width = static_cast<char>(std::max<int>(cell.width, 1));
        out.attrs.bold = cell.style.bold;
        out.attrs.italic = cell.style.italic;
        out.attrs.blink = cell.style.blink;
        out.attrs.reverse = cell.style.reverse;
        out.attrs.strike = cell.style.strike;
        out.attrs.underline = cell.style.underline;
        out.fg = toVTermColor(cell.style.foreground, defaultForeground);
        out.bg = toVTermColor(cell.style.background, defaultBackground);
    }
    return true;
}

void Emulator::flushOutput()
{
    if (m_pendingOutput.isEmpty())
        return;
    const QByteArray bytes = std::exchange(m_pendingOutput, {});
    Q_EMIT outputReady(bytes);
}

} // namespace velk::term
