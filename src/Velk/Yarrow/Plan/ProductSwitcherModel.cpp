/*
 * Works out from the preference whether the switcher shows, which app it names and whether a
 * choice still holds. The title is looked up at the index currentIndex gives, so the face and the
 * menu's check mark agree. No state is kept here between calls.
 */
#include "ProductSwitcherModel.h"

#include <Velk/Yarrow/Connection/YarrowPreference.h>

using namespace Qt::StringLiterals;

namespace velk::productSwitcher {

bool hasCredentials(const YarrowPreference& preference)
{
    return preference.enabled() && preference.tokenSource().kind != YarrowTokenSource::Kind::none;
}

bool shouldShow(const YarrowPreference& preference)
{
    return preference.cachedApps().size() > 1 && hasCredentials(preference);
}

QString currentTitle(const YarrowPreference& preference)
{
    const std::optional<qsizetype> index = currentIndex(preference);
    return index ? preference.cachedApps().at(*index).name : u"Product"_s;
}

std::optional<qsizetype> currentIndex(const YarrowPreference& preference)
{
    const auto& apps = preference.cachedApps();
    // Tested first, so that the fallback index 0 below has an app to point at.
    if (apps.isEmpty())
        return std::nullopt;
    // A selection that names no app is shown as the first app, and left for the user to change.
    const auto app = preference.selectedApp();
    return app ? apps.indexOf(*app) : 0;
}

bool select(YarrowPreference& preference, const yarrow::YarrowApp& app)
{
    // Checked against the list as it stands now, because a menu item carries an older copy.
    if (!preference.cachedApps().contains(app))
        return false;
    preference.setSelectedAppId(app.id);
    return true;
}

} // namespace velk::productSwitcher
