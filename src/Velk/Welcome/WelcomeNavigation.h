#pragma once

#include <Velk/Windows/WelcomeStep.h>

#include <QList>
#include <QString>

namespace velk {

class WelcomeTabModel;

// What the controls under the welcome pager say and do, apart from the widgets that show them.
namespace WelcomeNavigation {

// The pages in the order shown: every step, the signup page only where the installation gives the
// signup address (VELK_SIGNUP_URL), since without one it could offer nothing.
QList<WelcomeStep> shownSteps();
// The step's place among the shown pages, counted from 0; a step not shown takes the place of the
// next shown one.
int pageIndex(WelcomeStep step);

// Onward one page; nothing on the last.
void goForward(WelcomeTabModel& model);
// Back one page; nothing on the first.
void goBack(WelcomeTabModel& model);
// "Done" on the last page, "Continue" on every other.
QString primaryTitle(WelcomeStep step);
bool finishes(WelcomeStep step);
// The first page keeps the Back button's place but shows and takes nothing.
bool backShown(WelcomeStep step);
// The page dots' accessible name, "Step 3 of 7" (of 6 without the signup page).
QString dotsAccessibleName(WelcomeStep step);

} // namespace WelcomeNavigation
} // namespace velk
