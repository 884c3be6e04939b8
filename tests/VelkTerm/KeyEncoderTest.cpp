/*
 * Checks the bytes a key press or typed text sends to the program in the terminal, as two tables
 * of cases and one loop over each. Named keys go through KeyEncoder::key, which also takes the
 * keyboard modes, while characters go through KeyEncoder::text, which takes only the modifiers.
 * Both are called without an encoder object, so a row depends on nothing but its own inputs and
 * rows can be added or reordered freely. A new behaviour normally needs just a new row.
 */
#include <VelkTerm/KeyEncoder.h>

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using velk::term::KeyboardModes;
using velk::term::KeyEncoder;
using velk::term::KeyModifier;
using velk::term::KeyModifiers;
using velk::term::TerminalKey;

namespace {

constexpr KeyModifiers none;
constexpr KeyModifiers shift = KeyModifier::shift;
constexpr KeyModifiers alt = KeyModifier::alt;
constexpr KeyModifiers ctrl = KeyModifier::control;
constexpr KeyboardModes normal;
// Each of these two sets one mode and leaves the other at its default, so the rows can show that
// the modes do not affect each other: keypad Enter still sends a carriage return here, and Up
// still sends ESC [ A in application keypad mode.
constexpr KeyboardModes applicationCursor{.applicationCursorKeys = true};
constexpr KeyboardModes applicationKeypad{.applicationKeypad = true};

// One key press and its exact bytes. Modified cursor and function keys carry a parameter of 1 plus
// 1 for Shift, 2 for Alt and 4 for Ctrl: Ctrl+Shift+F12 gives 1 + 4 + 1 = 6, hence ESC [ 24;6~.
// With a modifier, the cursor keys use the ESC [ form even in application cursor mode.
struct KeyCase {
    const char* name;
    TerminalKey key;
    KeyModifiers modifiers;
    KeyboardModes modes;
    QByteArray expected;
};

// What xterm sends with its default resources (Alt sends ESC, modifyOtherKeys off).
const KeyCase keyCases[] = {
    {"Enter", TerminalKey::enter, none, normal, "\r"},
    {"Shift+Enter", TerminalKey::enter, shift, normal, "\r"},
    {"Ctrl+Enter", TerminalKey::enter, ctrl, normal, "\r"},
    {"Alt+Enter", TerminalKey::enter, alt, normal, "\x1b\r"},
    {"Tab", TerminalKey::tab, none, normal, "\t"},
    {"Shift+Tab", TerminalKey::tab, shift, normal, "\x1b[Z"},
    {"Backspace", TerminalKey::backspace, none, normal, "\x7f"},
    {"Ctrl+Backspace", TerminalKey::backspace, ctrl, normal, "\x08"},
    {"Alt+Backspace", TerminalKey::backspace, alt, normal, "\x1b\x7f"},
    {"Escape", TerminalKey::escape, none, normal, "\x1b"},
    {"Up", TerminalKey::up, none, normal, "\x1b[A"},
    {"Down", TerminalKey::down, none, normal, "\x1b[B"},
    {"Right", TerminalKey::right, none, normal, "\x1b[C"},
    {"Left", TerminalKey::left, none, normal, "\x1b[D"},
    {"Home", TerminalKey::home, none, normal, "\x1b[H"},
    {"End", TerminalKey::end, none, normal, "\x1b[F"},
    {"Up in application cursor mode", TerminalKey::up, none, applicationCursor, "\x1bOA"},
    {"Home in application cursor mode", TerminalKey::home, none, applicationCursor, "\x1bOH"},
    {"End in application cursor mode", TerminalKey::end, none, applicationCursor, "\x1bOF"},
    {"Shift+Up", TerminalKey::up, shift, normal, "\x1b[1;2A"},
    {"Alt+Left", TerminalKey::left, alt, normal, "\x1b[1;3D"},
    {"Ctrl+Right", TerminalKey::right, ctrl, normal, "\x1b[1;5C"},
    {"Ctrl+Right in application cursor mode", TerminalKey::right, ctrl, applicationCursor, "\x1b[1;5C"},
    {"Ctrl+Alt+Shift+Down", TerminalKey::down, ctrl | alt | shift, normal, "\x1b[1;8B"},
    {"Ctrl+Home", TerminalKey::home, ctrl, normal, "\x1b[1;5H"},
    {"Shift+End", TerminalKey::end, shift, normal, "\x1b[1;2F"},
    {"Insert", TerminalKey::insert, none, normal, "\x1b[2~"},
    {"Delete", TerminalKey::del, none, normal, "\x1b[3~"},
    {"Page Up", TerminalKey::pageUp, none, normal, "\x1b[5~"},
    {"Page Down", TerminalKey::pageDown, none, normal, "\x1b[6~"},
    {"Ctrl+Delete", TerminalKey::del, ctrl, normal, "\x1b[3;5~"},
    {"Shift+Page Up", TerminalKey::pageUp, shift, normal, "\x1b[5;2~"},
    {"Page Down in application cursor mode", TerminalKey::pageDown, none, applicationCursor, "\x1b[6~"},
    {"F1", TerminalKey::f1, none, normal, "\x1bOP"},
    {"F4", TerminalKey::f4, none, normal, "\x1bOS"},
    {"Shift+F1", TerminalKey::f1, shift, normal, "\x1b[1;2P"},
    {"Ctrl+F3", TerminalKey::f3, ctrl, normal, "\x1b[1;5R"},
    {"F5", TerminalKey::f5, none, normal, "\x1b[15~"},
    {"F6", TerminalKey::f6, none, normal, "\x1b[17~"},
    {"F10", TerminalKey::f10, none, normal, "\x1b[21~"},
    {"F11", TerminalKey::f11, none, normal, "\x1b[23~"},
    {"F12", TerminalKey::f12, none, normal, "\x1b[24~"},
    {"Alt+F5", TerminalKey::f5, alt, normal, "\x1b[15;3~"},
    {"Ctrl+Shift+F12", TerminalKey::f12, ctrl | shift, normal, "\x1b[24;6~"},
    {"keypad 7", TerminalKey::keypad7, none, normal, "7"},
    {"keypad *", TerminalKey::keypadMultiply, none, normal, "*"},
    {"keypad Enter", TerminalKey::keypadEnter, none, normal, "\r"},
    {"keypad 0 in application keypad mode", TerminalKey::keypad0, none, applicationKeypad, "\x1bOp"},
    {"keypad 9 in application keypad mode", TerminalKey::keypad9, none, applicationKeypad, "\x1bOy"},
    {"keypad + in application keypad mode", TerminalKey::keypadPlus, none, applicationKeypad, "\x1bOk"},
    {"keypad - in application keypad mode", TerminalKey::keypadMinus, none, applicationKeypad, "\x1bOm"},
    {"keypad / in application keypad mode", TerminalKey::keypadDivide, none, applicationKeypad, "\x1bOo"},
    {"keypad . in application keypad mode", TerminalKey::keypadPeriod, none, applicationKeypad, "\x1bOn"},
    {"keypad Enter in application keypad mode", TerminalKey::keypadEnter, none, applicationKeypad, "\x1bOM"},
    {"Shift+keypad Enter in application keypad mode", TerminalKey::keypadEnter, shift, applicationKeypad, "\x1bO2M"},
    {"keypad Enter in application cursor mode", TerminalKey::keypadEnter, none, applicationCursor, "\r"},
    {"Up in application keypad mode", TerminalKey::up, none, applicationKeypad, "\x1b[A"},
};

// One piece of typed text and its exact bytes. The text is what the keyboard layout produced, so
// Shift is already in it: Ctrl+Shift+A arrives as a capital A and still gives 1.
struct TextCase {
    const char* name;
    QString text;
    KeyModifiers modifiers;
    // A plain literal ends at its first NUL here, so a row that expects one must give the length,
    // as Ctrl+@ and Ctrl+Alt+2 do. A hex escape also takes in any hex digits after it: ESC
    // followed by x is fine as one literal, but ESC followed by a would have to be split in two.
    QByteArray expected;
};

// For letters and the characters from @ to _, Ctrl keeps the low five bits: x is 0x78 and becomes
// 0x18. Digits 2 to 8 and the slash do not follow that rule and need their own rows. Where no
// control code exists, the character goes out unchanged. Alt puts ESC in front of the result,
// after Ctrl has been applied, so Ctrl+Alt+x is ESC then 0x18.
const TextCase textCases[] = {
    {"letter", u"a"_s, none, "a"},
    {"text beyond ASCII", u"\u00e9\u4e2d\U0001F600"_s, none, "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"},
    {"Ctrl+A", u"a"_s, ctrl, "\x01"},
    {"Ctrl+Shift+A", u"A"_s, ctrl | shift, "\x01"},
    {"Ctrl+C", u"c"_s, ctrl, "\x03"},
    {"Ctrl+I", u"i"_s, ctrl, "\t"},
    {"Ctrl+J", u"j"_s, ctrl, "\n"},
    {"Ctrl+M", u"m"_s, ctrl, "\r"},
    {"Ctrl+Z", u"z"_s, ctrl, "\x1a"},
    {"Ctrl+@", u"@"_s, ctrl, QByteArray(1, '\0')},
    {"Ctrl+[", u"["_s, ctrl, "\x1b"},
    {"Ctrl+\\", u"\\"_s, ctrl, "\x1c"},
    {"Ctrl+]", u"]"_s, ctrl, "\x1d"},
    {"Ctrl+^", u"^"_s, ctrl, "\x1e"},
    {"Ctrl+_", u"_"_s, ctrl, "\x1f"},
    {"Ctrl+/", u"/"_s, ctrl, "\x1f"},
    {"Ctrl+space", u" "_s, ctrl, QByteArray(1, '\0')},
    {"Ctrl+2", u"2"_s, ctrl, QByteArray(1, '\0')},
    {"Ctrl+3", u"3"_s, ctrl, "\x1b"},
    {"Ctrl+4", u"4"_s, ctrl, "\x1c"},
    {"Ctrl+5", u"5"_s, ctrl, "\x1d"},
    {"Ctrl+6", u"6"_s, ctrl, "\x1e"},
    {"Ctrl+7", u"7"_s, ctrl, "\x1f"},
    {"Ctrl+8", u"8"_s, ctrl, "\x7f"},
    {"Ctrl+1 has no control code", u"1"_s, ctrl, "1"},
    {"Ctrl+9 has no control code", u"9"_s, ctrl, "9"},
    {"Ctrl+comma has no control code", u","_s, ctrl, ","},
    {"Alt+x", u"x"_s, alt, "\x1bx"},
    {"Alt+Shift+x", u"X"_s, alt | shift, "\x1bX"},
    {"Alt+e acute", u"\u00e9"_s, alt, "\x1b\xc3\xa9"},
    {"Ctrl+Alt+x", u"x"_s, ctrl | alt, "\x1b\x18"},
    {"Ctrl+Alt+2", u"2"_s, ctrl | alt, QByteArray("\x1b\0", 2)},
};

} // namespace

TEST(KeyEncoder, KeysSendWhatXtermSends)
{
    for (const KeyCase& c : keyCases) {
        // Names the row in a failure message, which otherwise shows only the loop's expressions.
        // EXPECT_EQ lets the loop go on, so one run reports all the rows that fail.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyEncoder::key(c.key, c.modifiers, c.modes), c.expected);
    }
}

TEST(KeyEncoder, TypedTextSendsWhatXtermSends)
{
    for (const TextCase& c : textCases) {
        SCOPED_TRACE(c.name);
        // The comparison is on UTF-8 bytes, so one typed character may stand for several: the
        // accented e gives two, and Alt adds a single ESC before them.
        EXPECT_EQ(KeyEncoder::text(c.text, c.modifiers), c.expected);
    }
}
