/*
 * Reads and writes both flags straight from the settings, with no copy in memory; a fresh profile
 * counts as collapsed and never seen.
 */
#include "BackgroundTrayState.h"

#include <QSettings>

namespace velk {

bool BackgroundTrayState::collapsed()
{
    return QSettings().value(collapsedKey, true).toBool();
}

bool BackgroundTrayState::everSeen()
{
    return QSettings().value(everSeenKey, false).toBool();
}

void BackgroundTrayState::toggle()
{
    QSettings().setValue(collapsedKey, !collapsed());
}

bool BackgroundTrayState::reveal(int sessionCount)
{
    // An empty tray does not use up the one automatic opening.
    if (everSeen() || sessionCount == 0)
        return false;
    QSettings settings;
    settings.setValue(collapsedKey, false);
    settings.setValue(everSeenKey, true);
    return true;
}

} // namespace velk
