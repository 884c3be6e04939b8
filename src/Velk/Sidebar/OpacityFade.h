#pragma once

#include <chrono>

class QWidget;

namespace velk {

// Eases `widget`'s opacity in from nothing, or out to nothing and then deletes it. The fade runs
// while `onScreen` is shown (a widget just made is not shown yet when its fade starts) and ends at
// once otherwise, so nothing animates off screen.
void fadeOpacity(QWidget& widget, QWidget& onScreen, std::chrono::milliseconds duration, bool in);

} // namespace velk
