/*
 * Checks the appearance pane and the choice of settings tab against real stores: persistence files
 * in a folder under the fixture's home, and QSettings values written or read back directly. The
 * pane gets its persistence and a callback for theme choices from the case, so a case can see what
 * it passes on.
 */
#include "../Detection/SettingsHome.h"

#include <Velk/Sessions/SessionPersistence.h>
#include <Velk/Settings/AppearanceSettingsModel.h>
#include <Velk/Settings/SettingsTabs.h>

#include <support/WaitUntil.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

class AppearanceSettingsTest : public ::testing::Test {
protected:
    QString folder() const { return home.filePath(u"data"_s); }

    test::SettingsHome home;
};

TEST_F(AppearanceSettingsTest, TurningRestoreOffDeletesTheRememberedTabFiles)
{
    QDir().mkpath(home.filePath(u"project"_s));
    SessionPersistence persistence(folder());
    persistence.setOpenTabs({{home.filePath(u"project"_s), {}, {}}});
    persistence.setBrowserTabs({{QUuid::createUuid(), QUrl(u"https://example.com/"_s), u"Example"_s, {}, {}, {}}});
    // Puts both files on disk now, so their later absence proves a deletion and not a write still
    // to come.
    persistence.flushNow();
    const QString openTabs = folder() + u"/open-tabs.json"_s;
    const QString browserTabs = folder() + u"/browser-tabs.json"_s;
    ASSERT_TRUE(QFile::exists(openTabs));
    ASSERT_TRUE(QFile::exists(browserTabs));

    AppearanceSettingsModel pane(persistence, [](AppTheme) {});
    EXPECT_TRUE(pane.restoreTabsOnLaunch());
    pane.setRestoreTabsOnLaunch(false);
    EXPECT_FALSE(pane.restoreTabsOnLaunch());
    EXPECT_EQ(QSettings().value(u"velk.restoreTabsOnLaunch"_s).toBool(), false);
    // The files may go only after the setter has returned, hence the wait.
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(openTabs) && !QFile::exists(browserTabs); }));
    EXPECT_TRUE(persistence.openTabs().isEmpty());
}

TEST_F(AppearanceSettingsTest, AnUnknownStoredThemeReadsAsAutoAndAChoiceGoesThroughTheMenusPath)
{
    QList<AppTheme> chosen;
    AppearanceSettingsModel pane(SessionPersistence::shared(), [&](AppTheme theme) { chosen.append(theme); });
    // Only an exact name counts: "Dark" reads as auto, while "dark" below reads as dark.
    for (const char* stored : {"", "auto", "Dark", "sepia"}) {
        QSettings().setValue(u"appTheme"_s, QString::fromLatin1(stored));
        EXPECT_EQ(pane.theme(), AppTheme::auto_) << stored;
    }
    QSettings().setValue(u"appTheme"_s, u"dark"_s);
    EXPECT_EQ(pane.theme(), AppTheme::dark);
    pane.setTheme(AppTheme::light);
    // One entry: reading the theme five times called nothing, and the choice went to the callback
    // once.
    EXPECT_EQ(chosen, QList<AppTheme>{AppTheme::light});
}

TEST_F(AppearanceSettingsTest, TheSelectedTabIsDetectionUntilAnotherIsStored)
{
    SettingsTabs tabs;
    EXPECT_EQ(tabs.selected(), u"detection"_s);
    QSettings().setValue(u"settings.selectedTab"_s, u"nowhere"_s);
    EXPECT_EQ(tabs.selected(), u"detection"_s);

    // Made after the direct write above, so it counts the select call alone.
    QSignalSpy spy(&tabs, &SettingsTabs::selectedChanged);
    tabs.select(u"yarrow"_s);
    EXPECT_EQ(tabs.selected(), u"yarrow"_s);
    EXPECT_EQ(tabs.selectedIndex(), 3);
    EXPECT_EQ(spy.count(), 1);
}

} // namespace
} // namespace velk
