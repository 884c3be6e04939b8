/*
 * Works out which welcome pages are shown and how to move between them. Everything rests on
 * shownSteps, which is computed anew on each call, so button titles, Back visibility and page
 * positions follow from the same list. Moves compare the raw values of steps instead of looking
 * for an exact match, and therefore also work from a step that is not shown. This needs the shown
 * steps to be in ascending raw order.
 */
#include "WelcomeNavigation.h"

#include "WelcomeChoices.h"

#include <Velk/Windows/WelcomeTabModel.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace velk::WelcomeNavigation {

QList<WelcomeStep> shownSteps()
{
    const bool offersSignup = WelcomeChoices::signupPageURL().has_value();
    QList<WelcomeStep> steps;
    for (const WelcomeStep step : allWelcomeSteps)
        if (step != WelcomeStep::signup || offersSignup)
            steps.append(step);
    return steps;
}

int pageIndex(WelcomeStep step)
{
    const QList<WelcomeStep> steps = shownSteps();
    // The first shown step at or after the wanted one. With the signup page, sixth of seven, left
    // out, asking for it gives 5, the place of the page that follows it. If no such step is left,
    // the result is the list's size, one past the last index.
    const auto at = std::find_if(steps.cbegin(), steps.cend(),
                                 [step](WelcomeStep shown) { return rawValue(shown) >= rawValue(step); });
    return int(at - steps.cbegin());
}

namespace {

std::optional<WelcomeStep> shownAfter(WelcomeStep step)
{
    for (const WelcomeStep shown : shownSteps())
        if (rawValue(shown) > rawValue(step))
            return shown;
    return std::nullopt;
}

std::optional<WelcomeStep> shownBefore(WelcomeStep step)
{
    // Later matches overwrite earlier ones, so the nearest preceding step remains; on the first
    // page there is no match and the result is empty.
    std::optional<WelcomeStep> before;
    for (const WelcomeStep shown : shownSteps())
        if (rawValue(shown) < rawValue(step))
            before = shown;
    return before;
}

} // namespace

void goForward(WelcomeTabModel& model)
{
    if (const std::optional<WelcomeStep> step = shownAfter(model.step()))
        model.setStep(*step);
}

void goBack(WelcomeTabModel& model)
{
    if (const std::optional<WelcomeStep> step = shownBefore(model.step()))
        model.setStep(*step);
}

bool finishes(WelcomeStep step)
{
    return !shownAfter(step).has_value();
}

QString primaryTitle(WelcomeStep step)
{
    return finishes(step) ? u"Done"_s : u"Continue"_s;
}

bool backShown(WelcomeStep step)
{
    return shownBefore(step).has_value();
}

QString dotsAccessibleName(WelcomeStep step)
{
    return u"Step %1 of %2"_s.arg(pageIndex(step) + 1).arg(shownSteps().size());
}

} // namespace velk::WelcomeNavigation
