#pragma once

#include <Velk/Shell/AppTheme.h>

#include <functional>

namespace velk {

class SessionPersistence;

// The Appearance settings pane: the theme of the whole application and whether the open tabs come
// back at the next launch. Both take effect the moment they change. GUI thread.
class AppearanceSettingsModel {
public:
    // `chooseTheme` stores and applies a theme the way the application's Appearance menu does.
    AppearanceSettingsModel(SessionPersistence& persistence, std::function<void(AppTheme)> chooseTheme);

    // What "appTheme" holds; anything but "light" or "dark" reads as auto.
    AppTheme theme() const;
    void setTheme(AppTheme theme);
    static QString themeName(AppTheme theme);

    bool restoreTabsOnLaunch() const;
    // Off forgets the remembered terminal and browser tabs at once.
    void setRestoreTabsOnLaunch(bool restore);

private:
    SessionPersistence& m_persistence;
    std::function<void(AppTheme)> m_chooseTheme;
};

} // namespace velk
