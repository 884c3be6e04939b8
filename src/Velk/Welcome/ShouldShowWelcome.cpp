/*
 * Decides from the settings and the detection mode whether the welcome tab opens, and marks it as
 * shown while doing so.
 */
#include "ShouldShowWelcome.h"

#include <QSettings>

namespace velk {

bool shouldShowWelcome(QSettings& defaults, LLMPreferenceMode detectionMode)
{
    if (defaults.value("welcome.shown", false).toBool())
        return false;
    // Written before the checks below, so a refusal by one of them is final too.
    defaults.setValue("welcome.shown", true);
    if (defaults.value("onboarding.terminalStarted", false).toBool())
        return false;
    if (defaults.value("onboarding.dismissed", false).toBool())
        return false;
    return detectionMode == LLMPreferenceMode::unset;
}

} // namespace velk
