/*
 * Checks how a theme choice turns into text and back, how it is read from and written to
 * QSettings, and how applying it reaches the appearance object registered as shared. The settings
 * test writes raw values under the key and reads them back as themes. The apply test registers a
 * local object, requests four themes in a row and then waits for them to be carried out in that
 * order.
 */
#include <Velk/Shell/AppTheme.h>
#include <Velk/Shell/EffectiveAppearance.h>

#include <support/TempHome.h>
#include <support/WaitUntil.h>

#include <QSettings>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using velk::AppTheme;

TEST(AppTheme, RawValuesAreExactAndCaseSensitive)
{
    for (AppTheme theme : velk::allAppThemes)
        EXPECT_EQ(velk::appThemeFromString(velk::toString(theme)), theme);
    EXPECT_EQ(velk::toString(AppTheme::auto_), u"auto"_s);
    EXPECT_EQ(velk::appThemeFromString(u"Dark"), std::nullopt);
    EXPECT_EQ(velk::appThemeFromString(u"system"), std::nullopt);
}

TEST(AppTheme, StoredValueOtherThanARawValueIsAuto)
{
    velk::test::TempHome home;
    struct Case {
        const char* name;
        QVariant stored;
        AppTheme expected;
    };
    const Case cases[] = {
        {"missing", QVariant(), AppTheme::auto_},
        {"light", u"light"_s, AppTheme::light},
        {"dark", u"dark"_s, AppTheme::dark},
        {"capitalised", u"Dark"_s, AppTheme::auto_},
        {"unknown word", u"system"_s, AppTheme::auto_},
        {"not text", QStringList{u"dark"_s, u"light"_s}, AppTheme::auto_},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An invalid QVariant stands for an absent key, so the key is removed rather than written
        // with an empty value.
        if (c.stored.isValid())
            QSettings().setValue(u"appTheme"_s, c.stored);
        else
            QSettings().remove(u"appTheme"_s);
        EXPECT_EQ(velk::storedAppTheme(), c.expected);
    }
    velk::storeAppTheme(AppTheme::light);
    EXPECT_EQ(QSettings().value(u"appTheme"_s).toString(), u"light"_s);
}

TEST(AppTheme, ApplyReachesTheSharedAppearanceLaterInCallOrder)
{
    using velk::Appearance;
    velk::EffectiveAppearance appearance(AppTheme::auto_, nullptr, Appearance::light);
    velk::EffectiveAppearance::setShared(&appearance);
    std::vector<Appearance> changes;
    QObject::connect(&appearance, &velk::EffectiveAppearance::appearanceChanged,
                     [&changes](Appearance resolved) { changes.push_back(resolved); });
    // Auto falls back to light here, so the four calls resolve to dark, light, light, dark. The
    // third resolves to what is already in force and must emit nothing, which leaves three
    // changes.
    velk::applyAppTheme(AppTheme::dark);
    velk::applyAppTheme(AppTheme::auto_);
    velk::applyAppTheme(AppTheme::light);
    velk::applyAppTheme(AppTheme::dark);
    // Nothing changes until the GUI thread gets to it.
    EXPECT_TRUE(changes.empty());
    ASSERT_TRUE(velk::test::waitUntil([&] { return appearance.theme() == AppTheme::dark; }));
    // Choosing auto after dark removes the forced appearance, and no change is reported twice.
    EXPECT_EQ(changes, (std::vector{Appearance::dark, Appearance::light, Appearance::dark}));
    // The shared pointer refers to a local of this test, so it is cleared before that object goes
    // out of scope.
    velk::EffectiveAppearance::setShared(nullptr);
}
