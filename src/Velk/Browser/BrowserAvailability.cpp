/*
 * Decides whether the web engine may start: one overload applies the rule, the other feeds it this
 * process's user and sandbox settings.
 */
#include "BrowserAvailability.h"

#include <QByteArrayList>

#include <unistd.h>

namespace velk::BrowserAvailability {

std::optional<QString> refusal(bool effectiveRoot, bool sandboxDisabled)
{
    if (effectiveRoot && !sandboxDisabled)
        return rootRefusal.toString();
    return std::nullopt;
}

std::optional<QString> refusal()
{
    const bool disabledByVariable = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    // Matches a whole word between spaces, so "--no-sandbox=1" does not count.
    const bool disabledByFlag = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' ').contains("--no-sandbox");
    return refusal(geteuid() == 0, disabledByVariable || disabledByFlag);
}

} // namespace velk::BrowserAvailability
