#pragma once

namespace velk::term {

// The keyboard modes a program can set, which change what some keys send.
struct KeyboardModes {
    bool applicationCursorKeys = false; // DECCKM: cursor keys send ESC O instead of CSI
    bool applicationKeypad = false;     // DECKPAM: the keypad sends ESC O sequences instead of its characters

    friend bool operator==(const KeyboardModes&, const KeyboardModes&) = default;
};

} // namespace velk::term
