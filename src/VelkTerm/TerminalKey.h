#pragma once

#include <QFlags>

namespace velk::term {

// Keys that are not text. The widget maps its toolkit's keys onto these; Emulator encodes them
// the way the program in the terminal asked (cursor and keypad modes).
enum class TerminalKey {
    enter, tab, backspace, escape,
    up, down, left, right,
    insert, del, home, end, pageUp, pageDown,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    keypad0, keypad1, keypad2, keypad3, keypad4, keypad5, keypad6, keypad7, keypad8, keypad9,
    keypadMultiply, keypadPlus, keypadComma, keypadMinus, keypadPeriod, keypadDivide,
    keypadEnter, keypadEqual,
};

enum class KeyModifier { none = 0, shift = 1, alt = 2, control = 4 };
Q_DECLARE_FLAGS(KeyModifiers, KeyModifier)
Q_DECLARE_OPERATORS_FOR_FLAGS(KeyModifiers)

} // namespace velk::term
