#pragma once

#include "KeyboardModes.h"

#include <QByteArray>

namespace velk::term {

// Follows the keyboard modes a program sets in its output (CSI ?1h/l, ESC = and ESC >, and the
// resets RIS and DECSTR), for an emulator that does not report them. Keeps its place across
// chunks, so a sequence split between two reads still counts. Owned by Emulator.
class KeyboardModeTracker {
public:
    KeyboardModes modes() const { return m_modes; }
    void process(QByteArrayView bytes);

private:
    enum class State { ground, escape, csi, string, stringEscape };

    void escapeFinal(char c);
    void csiFinal(char c);

    KeyboardModes m_modes;
    State m_state = State::ground;
    bool m_private = false;
    bool m_bang = false;
    bool m_cursorKeysParameter = false;
    int m_parameter = 0;
};

} // namespace velk::term
