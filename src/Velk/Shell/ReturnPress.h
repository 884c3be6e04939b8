#pragma once

class QAbstractButton;

namespace velk {

// Lets Return and Enter press `button` as Space does, for a button that opens something: a screen,
// a menu or a drawer. GUI thread; lasts as long as the button.
void pressWithReturn(QAbstractButton& button);

} // namespace velk
