/*
 * Combines the theme, the portal's colour scheme and a fallback appearance into one cached value,
 * and signals when that value changes. A new theme and a portal change both go through update(),
 * while the fallback is fixed at construction.
 */
#include "EffectiveAppearance.h"

namespace velk {

namespace {

EffectiveAppearance* s_shared = nullptr;

} // namespace

EffectiveAppearance::EffectiveAppearance(AppTheme theme, platform::AppearancePortal* portal,
                                         Appearance desktopPaletteAppearance, QObject* parent)
    : QObject(parent)
    , m_theme(theme)
    , m_portal(portal)
    , m_desktopPaletteAppearance(desktopPaletteAppearance)
{
    // Set directly, because update() would compare against a member that has no value yet.
    m_appearance = resolved();
    if (portal)
        connect(portal, &platform::AppearancePortal::colorSchemeChanged, this, &EffectiveAppearance::update);
}

EffectiveAppearance::~EffectiveAppearance()
{
    // Another instance may have taken the shared place since, and must not be cleared by this one.
    if (s_shared == this)
        s_shared = nullptr;
}

EffectiveAppearance* EffectiveAppearance::shared()
{
    return s_shared;
}

void EffectiveAppearance::setShared(EffectiveAppearance* appearance)
{
    s_shared = appearance;
}

void EffectiveAppearance::setTheme(AppTheme theme)
{
    m_theme = theme;
    update();
}

Appearance EffectiveAppearance::resolved() const
{
    switch (m_theme) {
    case AppTheme::light:
        return Appearance::light;
    case AppTheme::dark:
        return Appearance::dark;
    case AppTheme::auto_:
        break;
    }
    using ColorScheme = platform::AppearancePortal::ColorScheme;
    switch (m_portal ? m_portal->colorScheme() : ColorScheme::noPreference) {
    case ColorScheme::dark:
        return Appearance::dark;
    case ColorScheme::light:
        return Appearance::light;
    case ColorScheme::noPreference:
        break;
    }
    return m_desktopPaletteAppearance;
}

void EffectiveAppearance::update()
{
    const Appearance appearance = resolved();
    // Switching from dark to auto on a dark desktop changes the theme but not the result, so no
    // signal is sent.
    if (appearance == m_appearance)
        return;
    // Stored before the signal, so a slot that calls appearance() reads the new value.
    m_appearance = appearance;
    Q_EMIT appearanceChanged(appearance);
}

} // namespace velk
