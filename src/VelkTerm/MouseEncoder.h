#pragma once

#include "MouseEvent.h"
#include "MouseModes.h"

#include <QByteArray>

namespace velk::term {

// What xterm sends a program for a mouse event, as a pure function of the event and the mouse
// modes the program set; empty when those modes do not report it. The event code holds the button
// (0 left, 1 middle, 2 right, 3 a release or no button), 4 for Shift, 8 for Alt, 16 for Ctrl, 32 for
// motion and 64 for the wheel.
class MouseEncoder {
public:
    static QByteArray encode(const MouseEvent& event, MouseModes modes);
};

} // namespace velk::term
