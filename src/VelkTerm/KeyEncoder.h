#pragma once

#include "KeyboardModes.h"
#include "TerminalKey.h"

#include <QByteArray>
#include <QStringView>

namespace velk::term {

// What xterm sends for a key press, as a pure function of the key, its modifiers and the keyboard
// modes the program set: C0 codes for Ctrl combinations, ESC before Alt combinations, and the
// `1;<mod>` and `<n>;<mod>~` forms for modified cursor, editing, function and keypad keys.
class KeyEncoder {
public:
    static QByteArray key(TerminalKey key, KeyModifiers modifiers, KeyboardModes modes);
    // Typed text, one key press's worth. With Ctrl, a single character becomes the control code
    // X gives it (Ctrl+A is 0x01, Ctrl+2 NUL, Ctrl+8 DEL, Ctrl+/ 0x1F); characters without one
    // are sent as they are. Shift is already in the text.
    static QByteArray text(QStringView text, KeyModifiers modifiers);
};

} // namespace velk::term
