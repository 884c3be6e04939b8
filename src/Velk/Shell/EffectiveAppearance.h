#pragma once

#include <Platform/AppearancePortal.h>
#include <Velk/Shell/AppTheme.h>
#include <Velk/Shell/Appearance.h>

#include <QObject>
#include <QPointer>

namespace velk {

// The one appearance every palette colour resolves against: the theme's when the user forced
// light or dark, otherwise the desktop portal's colour scheme, and while the portal states no
// preference (or there is none) the appearance of the desktop's own widget palette. GUI thread.
class EffectiveAppearance : public QObject {
    Q_OBJECT

public:
    // `portal` may be null: then auto follows `desktopPaletteAppearance` alone.
    EffectiveAppearance(AppTheme theme, platform::AppearancePortal* portal, Appearance desktopPaletteAppearance,
                        QObject* parent = nullptr);
    ~EffectiveAppearance() override;

    // The instance the application runs with; null before the theme is started.
    static EffectiveAppearance* shared();
    static void setShared(EffectiveAppearance* appearance);

    AppTheme theme() const { return m_theme; }
    void setTheme(AppTheme theme);
    Appearance appearance() const { return m_appearance; }

Q_SIGNALS:
    void appearanceChanged(velk::Appearance appearance);

private:
    Appearance resolved() const;
    void update();

    AppTheme m_theme;
    QPointer<platform::AppearancePortal> m_portal;
    Appearance m_desktopPaletteAppearance;
    Appearance m_appearance;
};

} // namespace velk
