// The control functions: what each escape sequence, control sequence and string does to the screen.
#include "Emulator.h"

#include <algorithm>

namespace velk::term {

namespace {

// Applies parsed control functions to the terminal: each dispatcher picks an action from the bytes
// it is given, then changes the cursor, modes, style or title itself or hands the work to a helper
// for the grid. Questions from the program are answered through reply(). Most of the effect passes
// through m_cursor, which holds the position, the pending wrap, the character sets, origin mode
// and the style for coming text, so a sequence often matters only to what is printed after it.
// Combinations that are not recognised are dropped without an error.
constexpr qsizetype maxHyperlinks = 4096;
// An address longer than this is not cut, since a shortened address would lead somewhere else; the
// link is ended instead. The limit on entries above keeps link numbers well within the quint16
// that a style holds.
constexpr qsizetype maxHyperlinkLength = 8192;

// Widens each 8-bit channel to four hex digits by multiplying by 0x101, so 0xFF becomes ffff and
// 0x80 becomes 8080. The padding matters for small values: 0x0A gives "a0a", which must read 0a0a.
// 0xFF8000 comes out as rgb:ffff/8080/0000.
QByteArray colorSpec(quint32 rgb)
{
    const auto channel = [](quint32 value) { return QByteArray::number(value * 0x101, 16).rightJustified(4, '0'); };
    return QByteArray("rgb:") + channel((rgb >> 16) & 0xFF) + '/' + channel((rgb >> 8) & 0xFF) + '/' + channel(rgb & 0xFF);
}

} // namespace

void Emulator::execute(char32_t control)
{
    // A control between a character and CSI b leaves nothing to repeat; escapeDispatch and
    // csiDispatch clear it for the same reason.
    m_lastPrinted = 0;
    switch (control) {
    case 0x07: Q_EMIT bell(); break;
    case 0x08:
        // Backspace stops at the left edge and does not climb to the row above. The pending wrap
        // is dropped even when the column stays the same.
        if (m_cursor.column > 0)
            --m_cursor.column;
        m_cursor.pendingWrap = false;
        break;
    case 0x09: tab(1); break;
    case 0x0A:
    case 0x0B:
    case 0x0C:
        // Line feed, vertical tab and form feed act alike. The column is kept unless mode 20
        // (newLine) is set.
        lineFeed();
        if (m_modes.newLine)
            m_cursor.column = 0;
        break;
    case 0x0D:
        m_cursor.column = 0;
        m_cursor.pendingWrap = false;
        break;
    // Shift in and shift out only choose which of the four designated sets is active;
    // escapeDispatch decides what each set contains.
    case 0x0E: m_cursor.charsets.shift = 1; break;
    case 0x0F: m_cursor.charsets.shift = 0; break;
    default: break;
    }
}

// Handles ESC sequences that are not CSI or strings. An intermediate of 0 means there was none,
// and the final byte alone then selects the action.
void Emulator::escapeDispatch(char intermediate, char final)
{
    m_lastPrinted = 0;
    if (intermediate >= '(' && intermediate <= '+') {
        // Designates G0..G3: US ASCII, DEC special graphics or the UK set; others read as ASCII.
        const char set = final == '0' || final == 'A' ? final : 'B';
        // The bytes '(' to '+' are consecutive, so the subtraction gives 0 to 3: ESC ) 0 stores
        // '0' in entry 1, which is G1.
        m_cursor.charsets.designations[static_cast<size_t>(intermediate - '(')] = set;
        return;
    }
    if (intermediate == '#') {
        if (final == '8')
            screenAlignment();
        return;
    }
    // Without this return, a sequence with an unknown intermediate would run as the plain one with
    // the same final byte, such as a cursor save for '7'.
    if (intermediate != 0)
        return;
    switch (final) {
    case '7': saveCursor(); break;
    case '8': restoreCursor(); break;
    case 'D': lineFeed(); break; // index
    case 'E': // next line
        lineFeed();
        m_cursor.column = 0;
        break;
    // Indexed directly by column, so m_tabStops needs an entry for every column the cursor can
    // stand in.
    case 'H': m_tabStops[static_cast<size_t>(m_cursor.column)] = true; break;
    case 'M': reverseIndex(); break;
    case 'c': fullReset(); break;
    case '=': m_modes.applicationKeypad = true; break;
    case '>': m_modes.applicationKeypad = false; break;
    case 'n': m_cursor.charsets.shift = 2; break; // LS2
    case 'o': m_cursor.charsets.shift = 3; break; // LS3
    default: break;
    }
}

// Sorts by marker first, then intermediate, then final byte. Each group returns even when it does
// not know the final byte, so a marked sequence is never mistaken for the plain one with the same
// letter.
void Emulator::csiDispatch(const ControlParams& params, char marker, char intermediate, char final)
{
    // CSI b is exempt because repeatLast needs the character that every other sequence forgets
    // here.
    if (final != 'b')
        m_lastPrinted = 0;
    if (marker == '?') {
        if (intermediate == '$' && final == 'p')
            reportMode(params.raw(0), true);
        else if (intermediate == 0 && (final == 'h' || final == 'l'))
            setMode(params, true, final == 'h');
        else if (intermediate == 0 && final == 'J')
            eraseInDisplay(params.at(0, 0), true);
        else if (intermediate == 0 && final == 'K')
            eraseInLine(params.at(0, 0), true);
        else if (intermediate == 0 && final == 'n' && params.raw(0) == 6)
            reply(QByteArray("\x1b[?") + QByteArray::number(m_cursor.row + 1 - (m_cursor.originMode ? m_scrollTop : 0)) + ';' +
                  QByteArray::number(m_cursor.column + 1) + "R");
        return;
    }
    if (marker == '>') {
        if (final == 'c' && intermediate == 0 && params.at(0, 0) == 0)
            reply("\x1b[>0;100;0c");
        return;
    }
    if (marker != 0)
        return;
    if (intermediate == ' ') {
        if (final == 'q') {
            // DECSCUSR: 0/1 blinking block, 2 block, 3/4 underline, 5/6 bar; odd ones blink.
            const int style = params.at(0, 1);
            // A style above 6 changes neither the shape nor the blinking.
            if (style <= 6) {
                m_cursorShape = style <= 2 ? CursorShape::block : style <= 4 ? CursorShape::underline : CursorShape::bar;
                // The raw value is tested as well because 0 is even yet stands for a blinking
                // block. Style 2 is even with a raw value of 2, so it is steady; style 5 is odd,
                // so the bar blinks.
                m_cursorBlinking = style % 2 == 1 || params.raw(0) <= 0;
                markCursorRow(m_cursor.column, m_cursor.column);
            }
        }
        return;
    }
    if (intermediate == '"') {
        // DECSCA: 1 protects what is written from now on against selective erases; 0 and 2 end it.
        if (final == 'q') {
            // A negative raw value counts as 0 and so ends the protection. The flag sits in the
            // cursor's style, where the reset in selectGraphicRendition takes care to keep it.
            const int protection = std::max(params.raw(0), 0);
            if (protection == 1)
                m_cursor.style.flags |= PackedStyle::protectedCell;
            else if (protection == 0 || protection == 2)
                m_cursor.style.flags &= static_cast<quint16>(~PackedStyle::protectedCell);
        }
        return;
    }
    if (intermediate == '!') {
        if (final == 'p')
            softReset();
        return;
    }
    if (intermediate == '$') {
        if (final == 'p')
            reportMode(params.raw(0), false);
        return;
    }
    if (intermediate != 0)
        return;

    // Counts and positions default to 1. The sequences whose default is 0, such as J, K, c, g and
    // n, read the parameter again for themselves.
    const int first = params.at(0, 1);
    switch (final) {
    case '@':
        cursorRowCells().insertBlanks(m_cursor.column, first, erasedStyle());
        // Inserting shifts everything from the cursor to the right edge, so the whole rest of the
        // row has to be redrawn, not just the new blanks. Deleting with P needs the same.
        markCursorRow(m_cursor.column, m_columns - 1);
        m_cursor.pendingWrap = false;
        break;
    case 'A': moveCursorRelative(-first, 0); break;
    case 'B':
    case 'e': moveCursorRelative(first, 0); break;
    case 'C':
    case 'a': moveCursorRelative(0, first); break;
    case 'D': moveCursorRelative(0, -first); break;
    case 'E':
        moveCursorRelative(first, 0);
        m_cursor.column = 0;
        break;
    case 'F':
        moveCursorRelative(-first, 0);
        m_cursor.column = 0;
        break;
    case 'G':
    case '`':
        // The parameter counts from 1 and is held within the row: with 80 columns, CSI 200 G lands
        // on column 79.
        m_cursor.column = std::clamp(first - 1, 0, m_columns - 1);
        m_cursor.pendingWrap = false;
        break;
    case 'H':
    case 'f': {
        // In origin mode rows count from the top of the scroll region. With m_scrollTop at 4, CSI
        // 3;5 H goes to row 4 + 3 - 1 = 6 and column 4.
        const int top = m_cursor.originMode ? m_scrollTop : 0;
        moveCursor(top + first - 1, params.at(1, 1) - 1);
        break;
    }
    case 'I': tab(first); break;
    case 'J': eraseInDisplay(params.at(0, 0)); break;
    case 'K': eraseInLine(params.at(0, 0)); break;
    case 'L': insertLines(first); break;
    case 'M': deleteLines(first); break;
    case 'P':
        cursorRowCells().deleteCells(m_cursor.column, first, erasedStyle());
        markCursorRow(m_cursor.column, m_columns - 1);
        m_cursor.pendingWrap = false;
        break;
    case 'S': scrollUp(first); break;
    case 'T':
        // With more than one parameter this final byte is xterm's highlight mouse tracking, which
        // must not scroll the screen.
        if (params.count <= 1)
            scrollDown(first);
        break;
    case 'X': {
        // The last column is inclusive and kept in the row: from column 78 of 80, a count of 5
        // gives min(83, 80) - 1 = 79.
        const int last = std::min(m_cursor.column + first, m_columns) - 1;
        cursorRowCells().erase(m_cursor.column, last, erasedStyle());
        // The marked range reaches one cell past the erased one on each side, within the row:
        // erasing columns 10 to 12 marks 9 to 13.
        markCursorRow(std::max(m_cursor.column - 1, 0), std::min(last + 1, m_columns - 1));
        m_cursor.pendingWrap = false;
        break;
    }
    case 'Z': backTab(first); break;
    case 'b': repeatLast(first); break;
    case 'c':
        if (params.at(0, 0) == 0)
            reply("\x1b[?62;22c");
        break;
    case 'd': {
        const int top = m_cursor.originMode ? m_scrollTop : 0;
        moveCursor(top + first - 1, m_cursor.column);
        break;
    }
    case 'g':
        // 0 removes the stop under the cursor and 3 removes all of them; other values do nothing.
        if (params.at(0, 0) == 0)
            m_tabStops[static_cast<size_t>(m_cursor.column)] = false;
        else if (params.at(0, 0) == 3)
            std::fill(m_tabStops.begin(), m_tabStops.end(), false);
        break;
    case 'h':
    case 'l': setMode(params, false, final == 'h'); break;
    case 'm': selectGraphicRendition(params); break;
    case 'n':
        // 5 asks for the status, 6 for the cursor position. The position counts from 1 and, in
        // origin mode, from the scroll region's top, the same base that H uses, so a program can
        // send the reported numbers back to return there.
        if (params.at(0, 0) == 5)
            reply("\x1b[0n");
        else if (params.at(0, 0) == 6)
            reply(QByteArray("\x1b[") + QByteArray::number(m_cursor.row + 1 - (m_cursor.originMode ? m_scrollTop : 0)) + ';' +
                  QByteArray::number(m_cursor.column + 1) + "R");
        break;
    case 'r': {
        const int top = params.at(0, 1) - 1;
        // The bottom is cut to the screen: with 24 rows, CSI 5;99 r gives rows 4 to 23.
        const int bottom = std::min(params.at(1, m_rows), m_rows) - 1;
        // A region needs at least two rows. Anything smaller leaves the old margins and the cursor
        // as they were; a valid one also homes the cursor, to the region's top in origin mode.
        if (top < bottom) {
            m_scrollTop = top;
            m_scrollBottom = bottom;
            moveCursor(m_cursor.originMode ? m_scrollTop : 0, 0);
        }
        break;
    }
    // Shares its saved state with ESC 7 and ESC 8, as u does.
    case 's': saveCursor(); break;
    case 't': windowOperation(params); break;
    case 'u': restoreCursor(); break;
    default: break;
    }
}

// One sequence may carry several modes, applied from left to right. An unknown number is skipped
// and the ones after it still take effect.
void Emulator::setMode(const ControlParams& params, bool isPrivate, bool set)
{
    for (int i = 0; i < params.count; ++i) {
        const int mode = params.raw(i);
        if (isPrivate) {
            setPrivateMode(mode, set);
        } else if (mode == 4) {
            m_modes.insert = set;
        } else if (mode == 20) {
            m_modes.newLine = set;
        }
    }
}

// Modes that change how existing cells look also mark them for redrawing; the rest only store a
// flag. A mode added here needs its line in reportMode too, or programs asking for it are told it
// is not recognised.
void Emulator::setPrivateMode(int mode, bool set)
{
    switch (mode) {
    case 1: m_modes.applicationCursorKeys = set; break;
    case 5:
        // Reverse video affects the whole screen, so everything is marked, but only on a real
        // change: repeating the mode costs no redraw.
        if (m_modes.reverseVideo != set) {
            m_modes.reverseVideo = set;
            markAll();
        }
        break;
    case 6:
        m_cursor.originMode = set;
        // Both setting and resetting origin mode home the cursor, to the region's top or to the
        // screen's.
        moveCursor(set ? m_scrollTop : 0, 0);
        break;
    case 7:
        // A wrap already pending stays pending, as in xterm: turning autowrap back on before the
        // next character still wraps it.
        m_modes.autowrap = set;
        break;
    // The same flag that CSI SP q sets, so whichever came last decides.
    case 12: m_cursorBlinking = set; break;
    case 25:
        m_modes.cursorVisible = set;
        markCursorRow(m_cursor.column, m_cursor.column);
        break;
    case 47:
    case 1047:
        // Leaving through 1047 wipes the alternate grid first, while m_alternate still says it is
        // in use; 47 leaves without wiping.
        if (!set && m_alternate && mode == 1047)
            m_alternateGrid.clear({});
        switchScreen(set, false);
        break;
    case 1048:
        if (set)
            saveCursor();
        else
            restoreCursor();
        break;
    case 1049:
        if (set) {
            // The cursor is saved before the switch and restored after switching back, so both
            // happen on the primary screen. A second set while already on the alternate screen is
            // ignored and does not save the cursor again; a reset on the primary screen is ignored
            // too.
            if (!m_alternate) {
                saveCursor();
                switchScreen(true, true);
            }
        } else if (m_alternate) {
            switchScreen(false, false);
            restoreCursor();
        }
        break;
    // One tracking mode and one encoding at a time, as in xterm: resetting any of them ends it.
    case 9: m_modes.mouse.tracking = set ? MouseTracking::presses : MouseTracking::none; break;
    // Setting 1002 and then resetting 1000 therefore leaves no tracking at all.
    case 1000: m_modes.mouse.tracking = set ? MouseTracking::clicks : MouseTracking::none; break;
    case 1002: m_modes.mouse.tracking = set ? MouseTracking::drags : MouseTracking::none; break;
    case 1003: m_modes.mouse.tracking = set ? MouseTracking::motion : MouseTracking::none; break;
    case 1005: m_modes.mouse.encoding = set ? MouseEncoding::utf8 : MouseEncoding::legacy; break;
    case 1006: m_modes.mouse.encoding = set ? MouseEncoding::sgr : MouseEncoding::legacy; break;
    case 1015: m_modes.mouse.encoding = set ? MouseEncoding::urxvt : MouseEncoding::legacy; break;
    case 1007: m_modes.mouse.alternateScroll = set; break;
    case 1004: m_modes.focusReporting = set; break;
    case 2004: m_modes.bracketedPaste = set; break;
    case 2026:
        // The end of a synchronized update marks everything, but only if one was open; a stray
        // reset does nothing.
        if (m_modes.synchronizedOutput != set) {
            m_modes.synchronizedOutput = set;
            if (!set)
                markAll();
        }
        break;
    default: break;
    }
}

// Reads back the fields that setMode and setPrivateMode write. Mode 1048 is an action without a
// state of its own, so it is answered with 0.
void Emulator::reportMode(int mode, bool isPrivate)
{
    // 1 set, 2 reset, 0 not recognised.
    int state = 0;
    const auto flag = [](bool value) { return value ? 1 : 2; };
    if (isPrivate) {
        switch (mode) {
        case 1: state = flag(m_modes.applicationCursorKeys); break;
        case 5: state = flag(m_modes.reverseVideo); break;
        case 6: state = flag(m_cursor.originMode); break;
        case 7: state = flag(m_modes.autowrap); break;
        case 12: state = flag(m_cursorBlinking); break;
        case 25: state = flag(m_modes.cursorVisible); break;
        // All three numbers report whether the alternate screen is in use, whichever of them
        // switched to it.
        case 47:
        case 1047:
        case 1049: state = flag(m_alternate); break;
        case 9: state = flag(m_modes.mouse.tracking == MouseTracking::presses); break;
        // Tracking modes replace each other, so after 1002 is set a question about 1000 is
        // answered with 2, reset.
        case 1000: state = flag(m_modes.mouse.tracking == MouseTracking::clicks); break;
        case 1002: state = flag(m_modes.mouse.tracking == MouseTracking::drags); break;
        case 1003: state = flag(m_modes.mouse.tracking == MouseTracking::motion); break;
        case 1005: state = flag(m_modes.mouse.encoding == MouseEncoding::utf8); break;
        case 1006: state = flag(m_modes.mouse.encoding == MouseEncoding::sgr); break;
        case 1015: state = flag(m_modes.mouse.encoding == MouseEncoding::urxvt); break;
        case 1007: state = flag(m_modes.mouse.alternateScroll); break;
        case 1004: state = flag(m_modes.focusReporting); break;
        case 2004: state = flag(m_modes.bracketedPaste); break;
        case 2026: state = flag(m_modes.synchronizedOutput); break;
        default: break;
        }
    } else if (mode == 4) {
        state = flag(m_modes.insert);
    } else if (mode == 20) {
        state = flag(m_modes.newLine);
    }
    // With bracketed paste on, a question about private mode 2004 is answered with ESC [
    // ?2004;1$y. A negative mode is written as 0.
    reply(QByteArray("\x1b[") + (isPrivate ? "?" : "") + QByteArray::number(std::max(mode, 0)) + ';' +
          QByteArray::number(state) + "$y");
}

// A packed colour has its kind in the top byte, 1 for a palette index and 2 for RGB, with 0 as the
// default colour. When values are missing, `color` keeps what it had, but the count returned still
// covers the form so the caller does not read its parts as codes.
int Emulator::readExtendedColor(const ControlParams& params, int index, PackedColor& color)
{
    // Returns how many values after `index` the colour used. Both "38;5;N" / "38;2;R;G;B" and
    // the ':' forms "38:5:N", "38:2:R:G:B" and "38:2:<colour space>:R:G:B" are read.
    const auto value = [&](int at) { return std::clamp(params.raw(at), 0, 255); };
    if (params.isSub(index + 1)) {
        int subs = 0;
        while (params.isSub(index + 1 + subs))
            ++subs;
        const int kind = params.raw(index + 1);
        if (kind == 5 && subs >= 2)
            color = (1u << 24) | static_cast<quint32>(value(index + 2));
        else if (kind == 2 && subs >= 4) {
            // With five or more sub-parameters the second is the colour space, so red sits one
            // place further on. 38:2::10:20:30 has five and reads 10, 20, 30, giving 0x020A141E;
            // 38:2:10:20:30 has four and gives the same.
            const int red = subs >= 5 ? index + 3 : index + 2;
            color = (2u << 24) | (static_cast<quint32>(value(red)) << 16) |
                    (static_cast<quint32>(value(red + 1)) << 8) | static_cast<quint32>(value(red + 2));
        }
        // All sub-parameters count as used, including extra ones after the colour and those of an
        // unknown kind.
        return subs;
    }
    const int kind = params.raw(index + 1);
    if (kind == 5) {
        // 38;5;196 gives 0x010000C4. A sequence that ends after the 5 leaves the colour alone.
        if (index + 2 < params.count)
            color = (1u << 24) | static_cast<quint32>(value(index + 2));
        return 2;
    }
    if (kind == 2) {
        if (index + 4 < params.count)
            color = (2u << 24) | (static_cast<quint32>(value(index + 2)) << 16) |
                    (static_cast<quint32>(value(index + 3)) << 8) | static_cast<quint32>(value(index + 4));
        return 4;
    }
    // For an unknown kind only that value is skipped: in 38;7;1 the 7 is passed over and the 1
    // still turns on bold.
    return 1;
}

void Emulator::selectGraphicRendition(const ControlParams& params)
{
    PackedStyle& style = m_cursor.style;
    // The hyperlink and the protection against selective erases are not renditions: they stay.
    const auto reset = [&style] {
        // Both are copied out before the style is emptied and put back afterwards; a program that
        // resets its colours inside a link keeps the link.
        const quint16 link = style.link;
        const quint16 protection = style.flags & PackedStyle::protectedCell;
        style = {};
        style.link = link;
        style.flags = protection;
    };
    if (params.count == 0) {
        reset();
        return;
    }
    for (int i = 0; i < params.count; ++i) {
        // A negative value is treated as 0, so it resets like an explicit 0.
        const int code = std::max(params.raw(i), 0);
        int used = 0; // sub-parameters or colour values this code consumed
        switch (code) {
        case 0: reset(); break;
        case 1: style.flags |= PackedStyle::bold; break;
        case 2: style.flags |= PackedStyle::dim; break;
        case 3: style.flags |= PackedStyle::italic; break;
        case 4:
            // 4:3 picks a kind of underline, 4:0 removes it just as 24 does, and a kind above 5
            // falls back to a single line.
            if (params.isSub(i + 1)) {
                const int kind = std::max(params.raw(i + 1), 0);
                style.setUnderline(kind <= 5 ? kind : 1);
                used = 1;
            } else {
                style.setUnderline(1);
            }
            break;
        case 5:
        case 6: style.flags |= PackedStyle::blink; break;
        case 7: style.flags |= PackedStyle::reverse; break;
        case 8: style.flags |= PackedStyle::hidden; break;
        case 9: style.flags |= PackedStyle::strike; break;
        case 21: style.setUnderline(2); break;
        // One code ends both, since bold and dim have no separate codes to end them.
        case 22: style.flags &= static_cast<quint16>(~(PackedStyle::bold | PackedStyle::dim)); break;
        case 23: style.flags &= static_cast<quint16>(~PackedStyle::italic); break;
        case 24: style.setUnderline(0); break;
        case 25: style.flags &= static_cast<quint16>(~PackedStyle::blink); break;
        case 27: style.flags &= static_cast<quint16>(~PackedStyle::reverse); break;
        case 28: style.flags &= static_cast<quint16>(~PackedStyle::hidden); break;
        case 29: style.flags &= static_cast<quint16>(~PackedStyle::strike); break;
        case 38: used = readExtendedColor(params, i, style.foreground); break;
        case 39: style.foreground = 0; break;
        case 48: used = readExtendedColor(params, i, style.background); break;
        case 49: style.background = 0; break;
        case 53: style.flags |= PackedStyle::overline; break;
        case 55: style.flags &= static_cast<quint16>(~PackedStyle::overline); break;
        case 58: used = readExtendedColor(params, i, style.underlineColor); break;
        case 59: style.underlineColor = 0; break;
        default:
            // The eight basic colours are palette entries 0 to 7 and the bright ones 8 to 15: 94
            // becomes 94 - 90 + 8 = 12.
            if (code >= 30 && code <= 37)
                style.foreground = (1u << 24) | static_cast<quint32>(code - 30);
            else if (code >= 40 && code <= 47)
                style.background = (1u << 24) | static_cast<quint32>(code - 40);
            else if (code >= 90 && code <= 97)
                style.foreground = (1u << 24) | static_cast<quint32>(code - 90 + 8);
            else if (code >= 100 && code <= 107)
                style.background = (1u << 24) | static_cast<quint32>(code - 100 + 8);
            break;
        }
        // Steps onto the last value used, and the loop's own step then reaches the next code. In
        // 38;5;196;1 the 38 uses 2, so i goes from 0 to 2 and the next round reads the 1.
        i += used;
        // Sub-parameters nobody asked for belong to this code and are skipped with it.
        while (params.isSub(i + 1))
            ++i;
    }
}

void Emulator::windowOperation(const ControlParams& params)
{
    // 18 asks for the text area's size in characters. Otherwise only the title stack: 22 saves the
    // title, 23 brings the saved one back. The second number says which title, 0 both, 1 the icon's,
    // 2 the window's; the icon's has no place here, but its entries keep pushes and pops paired.
    // Nothing the output says moves or resizes the window.
    const int operation = params.raw(0);
    if (operation == 18) {
        reply("\x1b[8;" + QByteArray::number(m_rows) + ';' + QByteArray::number(m_columns) + 't');
        return;
    }
    if (operation != 22 && operation != 23)
        return;
    const int which = std::max(params.raw(1), 0);
    if (which > 2)
        return;
    const bool windowTitle = which != 1;
    if (operation == 22) {
        // A full stack loses its oldest entry, so the most recent saves can still be brought back.
        if (m_titleStack.size() == maxSavedTitles)
            m_titleStack.erase(m_titleStack.begin());
        m_titleStack.push_back(windowTitle ? std::optional<QString>(m_title) : std::nullopt);
        return;
    }
    if (m_titleStack.empty())
        return;
    const std::optional<QString> saved = std::move(m_titleStack.back());
    m_titleStack.pop_back();
    // Both the request and the entry must concern the window's title. After 22;1 the entry is
    // empty, so 23;0 removes it and changes nothing; 23;1 removes a saved window title without
    // showing it.
    if (windowTitle && saved)
        setTitle(*saved);
}

void Emulator::setTitle(const QString& title)
{
    QStringView kept(title);
    // The limit counts UTF-16 units. If the last unit kept would be the first half of a surrogate
    // pair, the cut falls one unit earlier so that no half character remains.
    if (kept.size() > maxTitleLength)
        kept.truncate(kept.at(maxTitleLength - 1).isHighSurrogate() ? maxTitleLength - 1 : maxTitleLength);
    // Compared after the cut, so a long title that differs only beyond the limit is no change.
    if (kept == m_title)
        return;
    m_title = kept.toString();
    m_titleChanged = true;
}

void Emulator::oscDispatch(QByteArrayView data, OscTerminator terminator)
{
    // Only the first ';' separates, so titles and addresses may contain more of them. With no ';'
    // the text is empty, and OSC 2 alone clears the title.
    const qsizetype separator = data.indexOf(';');
    const QByteArrayView command = separator < 0 ? data : data.first(separator);
    const QByteArrayView text = separator < 0 ? QByteArrayView() : data.sliced(separator + 1);
    if (command == "0" || command == "2") {
        setTitle(QString::fromUtf8(text));
    } else if (command == "7") {
        // Records where the cursor is at the moment of the report, because later output can move
        // it or scroll the lines. The rows under the cursor go along as text; on the last row that
        // list is empty.
        ReportPlace place{firstScreenLine() + m_cursor.row, m_screenErasures, m_alternate, {}};
        for (int row = m_cursor.row + 1; row < m_rows; ++row)
            place.rowsBelow.append(lineText(firstScreenLine() + row));
        Q_EMIT currentDirectoryReported(QString::fromUtf8(text), place);
    } else if (command == "8") {
        setHyperlink(text);
    } else if (command == "4" || command == "10" || command == "11" || command == "12") {
        // Gets the whole string, since the command number is needed to tell which colours are
        // asked for.
        answerColorQuery(data, terminator);
    }
    // OSC 52 (clipboard) is refused: output from a program never reaches the clipboard.
}

void Emulator::answerColorQuery(QByteArrayView data, OscTerminator terminator)
{
    // The answer ends the way the question did, with BEL or with ESC \.
    const QByteArray end = terminator == OscTerminator::bell ? QByteArray("\x07") : QByteArray("\x1b\\");
    const QList<QByteArray> parts = data.toByteArray().split(';');
    const int command = parts.first().toInt();
    if (command == 4) {
        // Palette questions come in pairs of index and "?": 4;1;?;2;? brings two replies. A last
        // index without its partner is ignored, and so is a pair that tries to set a colour.
        for (qsizetype i = 1; i + 1 < parts.size(); i += 2) {
            bool ok = false;
            const int index = parts[i].toInt(&ok);
            if (ok && index >= 0 && index < 256 && parts[i + 1] == "?")
                reply(QByteArray("\x1b]4;") + QByteArray::number(index) + ';' +
                      colorSpec(m_reportedColors.palette[static_cast<size_t>(index)]) + end);
        }
        return;
    }
    // 10 asks for the text colour, 11 for the background, 12 for the cursor's; one OSC may ask for
    // the ones after it in turn. Reverse video trades text and background, as it does on screen.
    for (qsizetype i = 1; i < parts.size() && command + i - 1 <= 12; ++i) {
        if (parts[i] != "?")
            continue;
        // The position gives the colour, even after an entry that was skipped: in 10;?;? the first
        // asks for 10 and the second for 11.
        const int which = command + static_cast<int>(i) - 1;
        quint32 rgb = m_reportedColors.cursor;
        // The comparison swaps the two under reverse video: 10 then yields the background and 11
        // the foreground. The cursor's colour is not affected.
        if (which != 12)
            rgb = (which == 10) != m_modes.reverseVideo ? m_reportedColors.foreground : m_reportedColors.background;
        reply(QByteArray("\x1b]") + QByteArray::number(which) + ';' + colorSpec(rgb) + end);
    }
}

void Emulator::setReportedColors(const ReportedColors& colors)
{
    // Takes the lock itself, unlike the sequence handlers in this file, which use the emulator's
    // state without locking here.
    const Lock lock(m_mutex);
    m_reportedColors = colors;
}

void Emulator::setHyperlink(QByteArrayView data)
{
    // "params;uri": an empty address ends the link.
    const qsizetype separator = data.indexOf(';');
    const QByteArrayView address = separator < 0 ? QByteArrayView() : data.sliced(separator + 1);
    if (address.isEmpty() || address.size() > maxHyperlinkLength) {
        m_cursor.style.link = 0;
        return;
    }
    const QString url = QString::fromUtf8(address);
    // Only the newest entry is compared, so a program that reopens the same link for each piece of
    // text adds nothing, while one that alternates between two addresses adds an entry each time.
    if (!m_hyperlinks.empty() && m_hyperlinks.back() == url) {
        m_cursor.style.link = static_cast<quint16>(m_hyperlinks.size());
        return;
    }
    // With the table full, new text simply carries no link; the numbers already stored in cells
    // stay valid because entries are not removed here.
    if (static_cast<qsizetype>(m_hyperlinks.size()) >= maxHyperlinks) {
        m_cursor.style.link = 0;
        return;
    }
    m_hyperlinks.push_back(url);
    // Taken after the push, so links count from 1 and 0 remains free to mean no link.
    m_cursor.style.link = static_cast<quint16>(m_hyperlinks.size());
}

} // namespace velk::term
