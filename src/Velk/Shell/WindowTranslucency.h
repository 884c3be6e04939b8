#pragma once

class QWidget;

namespace velk {

// Whether a window may leave parts of itself transparent: under an X11 window manager without a
// compositor, the transparent parts of a window show black. Asked of the screen `widget` is on.
bool translucentWindowsWork(const QWidget& widget);

} // namespace velk
