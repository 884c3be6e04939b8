// The colour of each tab tint in both appearances, and the default tint for new tabs.
#include <Velk/Shell/Palette.h>
#include <Velk/Tabs/NewTabTint.h>
#include <Velk/Tabs/SessionStatusStyle.h>

#include <support/TempHome.h>

#include <gtest/gtest.h>

#include <QSettings>

using namespace Qt::StringLiterals;
using namespace velk;

TEST(TabTintColour, EachTintHasItsDarkAndLightValue)
{
    // The values are in lower case because QColor::name() returns "#rrggbb" that way and the
    // comparison is exact. Coral and rose share their dark value and differ only in the light one.
    const struct {
        sync::TabTint tint;
        const char* dark;
        const char* light;
    } cases[] = {
        {sync::TabTint::slate, "#94a3b8", "#475569"}, {sync::TabTint::aqua, "#22d3ee", "#0ea5b7"},
        {sync::TabTint::mint, "#34d399", "#059669"},  {sync::TabTint::citrus, "#facc15", "#ca8a04"},
        {sync::TabTint::amber, "#fbbf24", "#b45309"}, {sync::TabTint::coral, "#fb7185", "#dc2626"},
        {sync::TabTint::rose, "#fb7185", "#be123c"},  {sync::TabTint::lilac, "#a78bfa", "#7c3aed"},
    };
    for (const auto& c : cases) {
        // Names the tint in a failure message, which would otherwise show only two colour strings.
        SCOPED_TRACE(sync::toString(c.tint).toStdString());
        EXPECT_EQ(tabTintColor(c.tint).resolve(Appearance::dark).name(), QLatin1StringView(c.dark));
        EXPECT_EQ(tabTintColor(c.tint).resolve(Appearance::light).name(), QLatin1StringView(c.light));
        // One colour value per tint for the life of the process.
        EXPECT_EQ(&tabTintColor(c.tint), &tabTintColor(c.tint));
    }
}

TEST(NewTabTint, StoresTheRawValueAndNoneRemovesTheKey)
{
    // Has to exist before the first setting is written, so that the default lands in a temporary
    // home and not in the user's own settings.
    test::TempHome home;
    setNewTabTintDefault(sync::TabTint::lilac);
    EXPECT_EQ(QSettings().value(u"newTab.tint"_s).toString(), u"lilac"_s);
    setNewTabTintDefault(sync::TabTint::rose);
    EXPECT_EQ(QSettings().value(u"newTab.tint"_s).toString(), u"rose"_s);
    setNewTabTintDefault(std::nullopt);
    // The key itself must be gone: an empty value left behind would still count as contained.
    EXPECT_FALSE(QSettings().contains(u"newTab.tint"_s));
}
