#pragma once

#include "TerminalKey.h"

namespace velk::term {

enum class MouseButton { none, left, middle, right, wheelUp, wheelDown, wheelLeft, wheelRight };

// One thing the mouse did over a terminal, in the cells of its screen (row and column from 0). A
// wheel notch is a press of a wheel button, which is never released. Motion names the button held
// (none when no button is).
struct MouseEvent {
    enum class Action { press, release, motion };

    Action action = Action::press;
    MouseButton button = MouseButton::none;
    int row = 0;
    int column = 0;
    KeyModifiers modifiers;
};

} // namespace velk::term
