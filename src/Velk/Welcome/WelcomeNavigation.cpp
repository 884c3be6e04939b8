#include "WelcomeNavigation.h"

#include <Velk/Windows/WelcomeTabModel.h>

using namespace Qt::StringLiterals;

namespace velk::WelcomeNavigation {

void goForward(WelcomeTabModel& model)
{
    if (const std::optional<WelcomeStep> step = next(model.step()))
        model.setStep(*step);
}

void goBack(WelcomeTabModel& model)
{
    if (const std::optional<WelcomeStep> step = previous(model.step()))
        model.setStep(*step);
}

bool finishes(WelcomeStep step)
{
    return !next(step).has_value();
}

QString primaryTitle(WelcomeStep step)
{
    return finishes(step) ? u"Done"_s : u"Continue"_s;
}

bool backShown(WelcomeStep step)
{
    return previous(step).has_value();
}

QString dotsAccessibleName(WelcomeStep step)
{
    return u"Step %1 of %2"_s.arg(rawValue(step) + 1).arg(allWelcomeSteps.size());
}

} // namespace velk::WelcomeNavigation
