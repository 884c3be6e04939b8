#include "EscapeStreamGenerator.h"

#include <QStringBuilder>

namespace velk::term::testing {

namespace {

const char* const words[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "0123456789",
                             "~!@#$%^&*()_+{}|:<>?", "[]\\;',./`-="};
// Accented Latin, Greek, box drawing, wide CJK and kana, and a letter with a combining accent.
const char* const characters[] = {"\xc3\xa9", "\xc3\x9f", "\xce\xbb", "\xe2\x94\x80", "\xe2\x94\x82",
                                  "e\xcc\x81", "\xe4\xb8\xad", "\xe6\x96\x87", "\xe3\x81\x82", "\xef\xbc\xa1"};
// Forward and back: the cursor stays where it is, except that a pending wrap is dropped (the
// cursor then ends one column left of the last).
const char* const dropPendingWrap = "\x1b[C\x1b[D";

} // namespace

std::vector<StreamStep> EscapeStreamGenerator::session(int steps, bool withResizes)
{
    std::vector<StreamStep> session;
    for (int i = 0; i < steps; ++i) {
        if (withResizes && chance(3))
            session.push_back({{}, 1 + number(30), 1 + number(90)});
        else
            session.push_back({piece()});
    }
    return session;
}

QByteArray EscapeStreamGenerator::piece()
{
    const int kind = number(100);
    if (kind < 35)
        return text();
    if (kind < 50)
        return control();
    if (kind < 68)
        return cursorSequence();
    if (kind < 82)
        return editSequence();
    if (kind < 94)
        return graphicRendition();
    return modeSequence();
}

QByteArray EscapeStreamGenerator::parameter(int below)
{
    // Omitted and zero parameters mean one (or the whole) for most sequences; both must be right.
    const int kind = number(10);
    if (kind == 0)
        return {};
    if (kind == 1)
        return "0";
    return QByteArray::number(number(below));
}

QByteArray EscapeStreamGenerator::text()
{
    QByteArray text;
    const int count = 1 + number(8);
    for (int i = 0; i < count; ++i) {
        // libvterm wraps a wide character at the margin even without autowrap: only narrow ones then.
        // In insert mode libvterm makes room for one column only before a wide character.
        // libvterm protects only the first half of a wide character, and a selective erase then
        // blanks it through its second: only narrow ones while characters are protected.
        const int kinds = m_noAutowrap || m_insert || m_protected ? 6 : static_cast<int>(std::size(characters));
        // libvterm leaves the cursor on the first half of a wide character printed into the last
        // two columns, where xterm puts it in the last column: a space always follows one.
        int index = number(kinds);
        // Once G0 has been designated ASCII, libvterm drops a combining mark that follows a
        // character in the last column (xterm and we put it on that character): precomposed then.
        if (m_asciiDesignated && index == 5)
            index = 0;
        if (m_graphics)
            text += QByteArray(1, "jklmnqtuvwx"[number(11)]);
        else if (chance(75))
            text += words[number(std::size(words))];
        else
            text += QByteArray(characters[index]) + ' ';
        if (chance(70))
            text += ' ';
    }
    return text;
}

QByteArray EscapeStreamGenerator::control()
{
    switch (number(9)) {
    case 0: return "\r\n";
    // A line feed, an index or a reverse index that scrolls keeps a pending wrap in libvterm (the
    // next character goes to a new line), where xterm drops it: never with a wrap pending.
    case 1: return QByteArray(dropPendingWrap) + "\n";
    case 2: return "\r";
    case 3: return "\b";
    case 4: return "\t";
    case 5: return QByteArray(dropPendingWrap) + "\x1b" "D"; // index
    case 6: return "\x1b" "E"; // next line
    case 7: return QByteArray(dropPendingWrap) + "\x1b" "M"; // reverse index
    default: return "\x1b" "H"; // set a tab stop
    }
}

QByteArray EscapeStreamGenerator::cursorSequence()
{
    // libvterm moves up and down past the margins of a scroll region, where xterm stops at them:
    // only across the whole screen.
    static const char finals[] = "CDGd`aIZABEFe";
    if (chance(30)) {
        const char final = chance(50) ? 'H' : 'f';
        const QByteArray column = parameter(100);
        const QByteArray row = parameter(40);
        return QByteArray("\x1b[") + row + ';' + column + final;
    }
    const int kinds = m_region ? 8 : static_cast<int>(sizeof finals - 1);
    return QByteArray("\x1b[") + parameter(30) + finals[number(kinds)];
}

QByteArray EscapeStreamGenerator::editSequence()
{
    switch (number(12)) {
    case 0: return QByteArray("\x1b[") + QByteArray::number(number(3)) + 'J';
    case 1: return QByteArray("\x1b[") + QByteArray::number(number(3)) + 'K';
    // libvterm ignores inserting and deleting characters on a row outside the scroll region, where
    // xterm does them: only while there is no region.
    // libvterm also keeps a pending wrap across them, where xterm drops it: never with a wrap
    // pending.
    case 2: return m_region ? QByteArray() : dropPendingWrap + QByteArray("\x1b[") + parameter(12) + '@';
    case 3: return m_region ? QByteArray() : dropPendingWrap + QByteArray("\x1b[") + parameter(12) + 'P';
    // Inserting and deleting lines return the carriage in xterm but not in libvterm: return it.
    case 4: return QByteArray("\x1b[") + parameter(8) + "L\r";
    case 5: return QByteArray("\x1b[") + parameter(8) + "M\r";
    // libvterm keeps a pending wrap across erasing characters, where xterm drops it: never with
    // a wrap pending.
    case 6: return dropPendingWrap + QByteArray("\x1b[") + parameter(12) + 'X';
    case 7: {
        const char final = chance(50) ? 'S' : 'T';
        return QByteArray("\x1b[") + parameter(6) + final;
    }
    case 8: return scrollRegion();
    case 9: return QByteArray("\x1b[") + QByteArray::number(chance(50) ? 0 : 3) + 'g';
    case 10: {
        // Characters protected or not (DECSCA), then a selective erase of the line or the display.
        if (chance(50)) {
            const QByteArray protection = parameter(3);
            m_protected = protection == "1";
            return "\x1b[" + protection + "\"q";
        }
        return QByteArray("\x1b[?") + QByteArray::number(number(3)) + (chance(50) ? 'J' : 'K');
    }
    default:
        // Restoring the cursor is left out: libvterm restores a different set of state than xterm
        // (character sets, origin mode, the pen) and has one saved cursor for both screens.
        return "\x1b" "7";
    }
}

QByteArray EscapeStreamGenerator::scrollRegion()
{
    // libvterm resets a region whose bottom is not below its top and homes the cursor, where xterm
    // ignores the sequence: keep to valid regions.
    m_region = m_rows >= 2 && chance(80);
    if (!m_region)
        return "\x1b[r";
    const int top = 1 + number(m_rows - 1);
    const int bottom = top + 1 + number(m_rows - top);
    return QByteArray("\x1b[") + QByteArray::number(top) + ';' + QByteArray::number(bottom) + 'r';
}

QByteArray EscapeStreamGenerator::graphicRendition()
{
    static const int plain[] = {0, 1, 3, 4, 5, 7, 9, 21, 22, 23, 24, 25, 27, 29, 39, 49};
    QByteArray sequence = "\x1b[";
    const int count = 1 + number(3);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            sequence += ';';
        const int kind = number(6);
        switch (kind) {
        case 0: sequence += QByteArray::number(plain[number(std::size(plain))]); break;
        case 1:
        case 2: {
            const int colour = number(8);
            const int background = 10 * number(2);
            sequence += QByteArray::number((kind == 1 ? 30 : 90) + colour + background);
            break;
        }
        case 3: {
            const int index = number(256);
            sequence += QByteArray(chance(50) ? "38;5;" : "48;5;") + QByteArray::number(index);
            break;
        }
        case 4: {
            const int blue = number(256);
            const int green = number(256);
            const int red = number(256);
            const QByteArray which = chance(50) ? "38;2;" : "48;2;";
            sequence += which + QByteArray::number(red) + ';' + QByteArray::number(green) + ';' + QByteArray::number(blue);
            break;
        }
        default: sequence += QByteArray("4:") + QByteArray::number(number(4)); break;
        }
    }
    return sequence + 'm';
}

QByteArray EscapeStreamGenerator::modeSequence()
{
    const char* const set = chance(50) ? "h" : "l";
    switch (number(8)) {
    case 0:
        // xterm keeps a pending wrap across a change of autowrap, libvterm does not: after
        // turning it off, libvterm still wraps the next character, and once a character went into
        // the last column without autowrap, it prints the next one there after turning it on.
        // Never with a wrap pending.
        m_noAutowrap = *set == 'l';
        return QByteArray(dropPendingWrap) + "\x1b[?7" + set; // autowrap
    case 1:
        m_insert = *set == 'h';
        return QByteArray("\x1b[4") + set;
    case 2: return QByteArray("\x1b[?6") + set;   // origin
    // libvterm restores the cursor's visibility with the cursor, which xterm leaves alone; the
    // streams never restore it, so the cursor may be hidden.
    case 3: return QByteArray("\x1b[?25") + set;
    case 4:
    case 5:
        // The alternate screen is left out: leaving it, libvterm restores neither the pen nor the
        // character sets saved on entering (xterm and we do), it ignores 47, clears on entering
        // 1047 where xterm clears on leaving, and keeps one saved cursor where xterm keeps one a
        // screen.
        return {};
    case 6:
        // DEC line drawing in G0. libvterm maps some of its symbols (y, z, ~, _, {) to other
        // characters than xterm: only the lines and corners then.
        m_graphics = chance(50);
        m_asciiDesignated = m_asciiDesignated || !m_graphics;
        return m_graphics ? "\x1b(0" : "\x1b(B";
    default:
        // libvterm can loop forever on a repeat with no character before it, stops a repeat at
        // the margin where xterm wraps, and after a repeat that ends next to the last column it
        // wraps the next character at once, where xterm prints it in the last column: repeat a
        // character just printed, short of the last two columns. In insert mode libvterm repeats
        // over what follows, where xterm inserts: not then.
        const int count = number(std::max(m_columns - 2, 1));
        if (m_insert)
            return {};
        return QByteArray("\r") + words[number(std::size(words))][0] + "\x1b[" + QByteArray::number(count) + 'b';
    }
}

} // namespace velk::term::testing
