#pragma once

#include <Velk/Windows/WelcomeStep.h>

#include <QString>

namespace velk {

class WelcomeTabModel;

// What the controls under the welcome pager say and do, apart from the widgets that show them.
namespace WelcomeNavigation {

// Onward one page; nothing on the last.
void goForward(WelcomeTabModel& model);
// Back one page; nothing on the first.
void goBack(WelcomeTabModel& model);
// "Done" on the last page, "Continue" on every other.
QString primaryTitle(WelcomeStep step);
bool finishes(WelcomeStep step);
// The first page keeps the Back button's place but shows and takes nothing.
bool backShown(WelcomeStep step);
// The page dots' accessible name, "Step 3 of 7".
QString dotsAccessibleName(WelcomeStep step);

} // namespace WelcomeNavigation
} // namespace velk
