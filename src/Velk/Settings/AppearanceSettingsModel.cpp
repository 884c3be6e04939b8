/*
 * Connects the Appearance pane to the stored preferences and keeps no copy of either: the getters
 * ask storedAppTheme and SessionPersistence afresh on each call, the theme is changed through the
 * callback given at construction, and the tab choice through the SessionPersistence it refers to.
 */
#include "AppearanceSettingsModel.h"

#include <Velk/Sessions/SessionPersistence.h>

using namespace Qt::StringLiterals;

namespace velk {

AppearanceSettingsModel::AppearanceSettingsModel(SessionPersistence& persistence,
                                                 std::function<void(AppTheme)> chooseTheme)
    : m_persistence(persistence)
    , m_chooseTheme(std::move(chooseTheme))
{
}

AppTheme AppearanceSettingsModel::theme() const
{
    return storedAppTheme();
}

void AppearanceSettingsModel::setTheme(AppTheme theme)
{
    m_chooseTheme(theme);
}

QString AppearanceSettingsModel::themeName(AppTheme theme)
{
    switch (theme) {
    case AppTheme::auto_:
        return u"Auto (Default)"_s;
    case AppTheme::light:
        return u"Light"_s;
    case AppTheme::dark:
        return u"Dark"_s;
    }
    // A value that no case names gets an empty label.
    return {};
}

bool AppearanceSettingsModel::restoreTabsOnLaunch() const
{
    return SessionPersistence::restoreTabsOnLaunch();
}

void AppearanceSettingsModel::setRestoreTabsOnLaunch(bool restore)
{
    m_persistence.setRestoreTabsOnLaunch(restore);
}

} // namespace velk
