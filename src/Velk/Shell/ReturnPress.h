#pragma once

class QAbstractButton;

namespace velk {

// Lets Return and Enter press `button` as Space does, for a button that opens something: a screen,
// a menu or a drawer. GUI thread; lasts as long as the button.
void pressWithReturn(QAbstractButton& button);

// Lets Return and Enter press whichever button has the keyboard in every window of the
// application, as Space does, where the button itself leaves the key unused. Check boxes and radio
// buttons are left out: Return on them means the form's default action, not a change of the
// choice. Call once, after the application object exists; GUI thread.
void pressFocusedButtonsWithReturn();

} // namespace velk
