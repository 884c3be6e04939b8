/*
 * Turns one key press into the bytes the program reads. KeyEncoder::key sorts keys by family in a
 * switch: cursor, editing and function keys carry their modifiers as a number from
 * modifierParameter, while Enter, Tab, Backspace and Escape show Alt as a leading ESC through
 * withAlt. Keypad keys fall past the switch to a lookup of their own. KeyEncoder::text takes typed
 * characters, trying controlCode before plain UTF-8. Nothing is kept between calls, as the modes
 * come in as an argument.
 */
#include "KeyEncoder.h"

#include <QList>

#include <optional>

namespace velk::term {

namespace {

constexpr char escape = '\x1b';

// xterm's modifier parameter: 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl; 1 alone is never sent.
int modifierParameter(KeyModifiers modifiers)
{
    // The three bits add up independently: Shift with Ctrl is 1 + 1 + 4 = 6, so Ctrl+Shift+Up
    // becomes ESC [1;6A.
    int parameter = 1;
    if (modifiers & KeyModifier::shift)
        parameter += 1;
    if (modifiers & KeyModifier::alt)
        parameter += 2;
    if (modifiers & KeyModifier::control)
        parameter += 4;
    return parameter;
}

// Cursor keys, Home and End: CSI <final>, or SS3 <final> in application cursor mode; with
// modifiers always CSI 1;<mod> <final>.
QByteArray cursorKey(char final, KeyModifiers modifiers, bool application)
{
    const int parameter = modifierParameter(modifiers);
    // A modifier overrides application mode, since the SS3 form here has no place for the
    // parameter.
    if (parameter > 1)
        return QByteArray("\x1b[1;").append(QByteArray::number(parameter)).append(final);
    return QByteArray(1, escape).append(application ? 'O' : '[').append(final);
}

// Editing keys and F5 upwards: CSI <n> ~, or CSI <n>;<mod> ~ with modifiers.
QByteArray tildeKey(int number, KeyModifiers modifiers)
{
    QByteArray bytes = QByteArray("\x1b[").append(QByteArray::number(number));
    const int parameter = modifierParameter(modifiers);
    if (parameter > 1)
        bytes.append(';').append(QByteArray::number(parameter));
    return bytes.append('~');
}

// F1 to F4: SS3 P..S, or CSI 1;<mod> P..S with modifiers.
QByteArray functionKeyOneToFour(char final, KeyModifiers modifiers)
{
    const int parameter = modifierParameter(modifiers);
    if (parameter > 1)
        return QByteArray("\x1b[1;").append(QByteArray::number(parameter)).append(final);
    return QByteArray("\x1bO").append(final);
}

// Takes its own copy of the bytes, so prepending leaves the caller's untouched. Alt+Enter gives
// ESC CR, and Alt+Escape gives two ESC bytes.
QByteArray withAlt(QByteArray bytes, KeyModifiers modifiers)
{
    if (modifiers & KeyModifier::alt)
        bytes.prepend(escape);
    return bytes;
}

struct KeypadKey {
    char character;   // what it types in numeric mode
    char application; // the final of its SS3 form in application keypad mode
};

std::optional<KeypadKey> keypadKey(TerminalKey key)
{
    // The arithmetic needs keypad0 to keypad9 to stay consecutive and in ascending order in
    // TerminalKey. For keypad7 the digit is 7, which gives '7' and 'w'.
    if (key >= TerminalKey::keypad0 && key <= TerminalKey::keypad9) {
        const int digit = static_cast<int>(key) - static_cast<int>(TerminalKey::keypad0);
        return KeypadKey{static_cast<char>('0' + digit), static_cast<char>('p' + digit)};
    }
    switch (key) {
    case TerminalKey::keypadMultiply: return KeypadKey{'*', 'j'};
    case TerminalKey::keypadPlus: return KeypadKey{'+', 'k'};
    case TerminalKey::keypadComma: return KeypadKey{',', 'l'};
    case TerminalKey::keypadMinus: return KeypadKey{'-', 'm'};
    case TerminalKey::keypadPeriod: return KeypadKey{'.', 'n'};
    case TerminalKey::keypadDivide: return KeypadKey{'/', 'o'};
    case TerminalKey::keypadEnter: return KeypadKey{'\r', 'M'};
    case TerminalKey::keypadEqual: return KeypadKey{'=', 'X'};
    // An empty result tells KeyEncoder::key that this is no keypad key.
    default: return std::nullopt;
    }
}

// In numeric mode only Alt shows; Shift and Ctrl change nothing. In application mode the modifiers
// go between SS3 and the final without a semicolon: Ctrl with keypad5 gives ESC O5u.
QByteArray keypad(KeypadKey key, KeyModifiers modifiers, bool application)
{
    if (!application)
        return withAlt(QByteArray(1, key.character), modifiers);
    const int parameter = modifierParameter(modifiers);
    QByteArray bytes = "\x1bO";
    if (parameter > 1)
        bytes.append(QByteArray::number(parameter));
    return bytes.append(key.application);
}

// X's rule for a character typed with Ctrl.
std::optional<char> controlCode(char32_t c)
{
    // Keeping the low five bits folds case: 'a' (0x61) and 'A' (0x41) both give 0x01, and '['
    // gives ESC. Space becomes NUL; DEL itself (0x7f) is left out.
    if ((c >= '@' && c < 0x7f) || c == ' ')
        return static_cast<char>(c & 0x1f);
    if (c == '2')
        return '\0';
    // The digits 3 to 7 stand in for the codes 0x1b to 0x1f, so Ctrl+6 gives 0x1e.
    if (c >= '3' && c <= '7')
        return static_cast<char>(c - '3' + 0x1b);
    if (c == '8')
        return '\x7f';
    if (c == '/')
        return '\x1f';
    return std::nullopt;
}

} // namespace

QByteArray KeyEncoder::key(TerminalKey key, KeyModifiers modifiers, KeyboardModes modes)
{
    const bool shift = modifiers & KeyModifier::shift;
    const bool control = modifiers & KeyModifier::control;
    switch (key) {
    // Enter stays CR whatever is held: programs that read a line know no other Enter.
    case TerminalKey::enter: return withAlt("\r", modifiers);
    // Shift+Tab has its own sequence, CSI Z, instead of a modifier parameter. Ctrl makes no
    // difference to Tab.
    case TerminalKey::tab: return withAlt(shift ? "\x1b[Z" : "\t", modifiers);
    // Plain Backspace sends DEL and Ctrl swaps it for BS (0x08); Shift is ignored.
    case TerminalKey::backspace: return withAlt(control ? "\x08" : "\x7f", modifiers);
    case TerminalKey::escape: return withAlt("\x1b", modifiers);
    case TerminalKey::up: return cursorKey('A', modifiers, modes.applicationCursorKeys);
    case TerminalKey::down: return cursorKey('B', modifiers, modes.applicationCursorKeys);
    case TerminalKey::right: return cursorKey('C', modifiers, modes.applicationCursorKeys);
    case TerminalKey::left: return cursorKey('D', modifiers, modes.applicationCursorKeys);
    case TerminalKey::home: return cursorKey('H', modifiers, modes.applicationCursorKeys);
    case TerminalKey::end: return cursorKey('F', modifiers, modes.applicationCursorKeys);
    case TerminalKey::insert: return tildeKey(2, modifiers);
    case TerminalKey::del: return tildeKey(3, modifiers);
    case TerminalKey::pageUp: return tildeKey(5, modifiers);
    case TerminalKey::pageDown: return tildeKey(6, modifiers);
    case TerminalKey::f1: return functionKeyOneToFour('P', modifiers);
    case TerminalKey::f2: return functionKeyOneToFour('Q', modifiers);
    case TerminalKey::f3: return functionKeyOneToFour('R', modifiers);
    case TerminalKey::f4: return functionKeyOneToFour('S', modifiers);
    // The numbers skip 16 and 22, so they cannot be computed from the key's position among the
    // function keys.
    case TerminalKey::f5: return tildeKey(15, modifiers);
    case TerminalKey::f6: return tildeKey(17, modifiers);
    case TerminalKey::f7: return tildeKey(18, modifiers);
    case TerminalKey::f8: return tildeKey(19, modifiers);
    case TerminalKey::f9: return tildeKey(20, modifiers);
    case TerminalKey::f10: return tildeKey(21, modifiers);
    case TerminalKey::f11: return tildeKey(23, modifiers);
    case TerminalKey::f12: return tildeKey(24, modifiers);
    default: break;
    }
    if (const auto pad = keypadKey(key))
        return keypad(*pad, modifiers, modes.applicationKeypad);
    // A key in neither the switch nor the keypad lookup sends nothing.
    return {};
}

QByteArray KeyEncoder::text(QStringView text, KeyModifiers modifiers)
{
    QByteArray bytes;
    // Counting code points rather than UTF-16 units makes a character outside the BMP, a surrogate
    // pair, count as one.
    const QList<uint> characters = text.toUcs4();
    if ((modifiers & KeyModifier::control) && characters.size() == 1) {
        if (const auto code = controlCode(characters.front()))
            bytes = QByteArray(1, *code);
    }
    // A NUL code is still one byte long, so Ctrl+Space does not count as empty here and is not
    // replaced by the text.
    if (bytes.isEmpty())
        bytes = text.toUtf8();
    // Alt comes last, so it also applies to control codes: Ctrl+Alt+A gives ESC 0x01.
    return withAlt(bytes, modifiers);
}

} // namespace velk::term
