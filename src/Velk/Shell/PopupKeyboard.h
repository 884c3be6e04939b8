#pragma once

class QWidget;

namespace velk {

// Shows `popup` as `opener` opens it. Opened from the keyboard (the opener has the focus), the popup
// puts the keyboard on its first control, and gives it back to the opener when it closes; opened
// with the pointer, it takes it nowhere, so a control it had focused last time shows no ring.
// GUI thread.
void showPopupFrom(QWidget& popup, const QWidget& opener);

// A popup opened from the keyboard before it had a control holds the keyboard itself: once its
// content has come, the keyboard goes on to its first control. Nothing otherwise.
void passKeyboardOn(QWidget& popup);

} // namespace velk
