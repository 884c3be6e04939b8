#pragma once

class QWidget;

namespace velk {

// Enables or disables `control` without the keyboard leaving it for another control. Disabled
// while the keyboard is on it (a Refresh while its load runs), the control leaves the keyboard
// on its parent, where no key acts, and takes it back once enabled, unless it went elsewhere
// meanwhile. GUI thread.
void setEnabledHoldingKeyboard(QWidget& control, bool enabled);

} // namespace velk
