// The phone companion's settings page on a real display (Xvfb). With VELK_SCREENSHOT_DIR set, the page is
// saved there not configured and configured, in light and dark.
#include "../Detection/SettingsHome.h"

#include <Velk/Sessions/SessionStore.h>
#include <Velk/Settings/CloudSyncSettingsModel.h>
#include <Velk/Settings/CloudSyncSettingsView.h>
#include <Velk/Shell/AppTheme.h>
#include <Velk/Shell/Appearance.h>
#include <Velk/Shell/ThemeStartup.h>
#include <Velk/Sync/CloudSyncCoordinator.h>
#include <Velk/Sync/SyncAccountStore.h>

#include <support/WaitUntil.h>

#include <QAccessible>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// The theme is started once for the suite, as it belongs to the application and not to one page.
// Going back to auto after each case matters because a screenshot run ends with dark in force.
class CloudSyncSettingsViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startAppearanceTheme(); }
    void TearDown() override { applyAppTheme(AppTheme::auto_); }

    // Takes the first check box it finds, so this holds only while the sync switch is the first on
    // the page.
    QCheckBox& syncSwitch(QWidget& page) const { return *page.findChild<QCheckBox*>(); }
    // Hidden labels do not count, so the page must be shown before this is asked.
    bool showsText(QWidget& page, const QString& text) const
    {
        for (QLabel* label : page.findChildren<QLabel*>())
            if (label->isVisible() && label->text() == text)
                return true;
        return false;
    }
    // Each name gives two pictures: "configured" becomes iphone-configured-light.png and
    // iphone-configured-dark.png.
    void screenshots(QWidget& page, const QString& name)
    {
        const QString folder = qEnvironmentVariable("VELK_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        for (const AppTheme theme : {AppTheme::light, AppTheme::dark}) {
            applyAppTheme(theme);
            const Appearance wanted = theme == AppTheme::dark ? Appearance::dark : Appearance::light;
            // The palette reaches the page through the event loop; grabbed sooner, the picture
            // could still have the former colours. A failed wait ends this helper, not the case
            // that called it.
            ASSERT_TRUE(test::waitUntil([&] { return appearanceOf(page.palette()) == wanted; }));
            page.grab().save(folder + u"/iphone-"_s + name + (theme == AppTheme::dark ? u"-dark.png"_s : u"-light.png"_s));
        }
    }

    test::SettingsHome home;
    SessionStore sessions;
};

TEST_F(CloudSyncSettingsViewTest, NotConfiguredTheSwitchIsOffAndSaysWhy)
{
    // No account at all, which is the state before anything is set up.
    CloudSyncCoordinator coordinator(sessions, std::nullopt, QDBusConnection::sessionBus());
    CloudSyncSettingsModel model(coordinator);
    CloudSyncSettingsView page(model);
    page.resize(520, 420);
    page.show();
    EXPECT_FALSE(syncSwitch(page).isChecked());
    EXPECT_FALSE(syncSwitch(page).isEnabled());
    EXPECT_EQ(syncSwitch(page).text(), u"Sync to phone"_s);
    // The reason must be on the page itself, word for word as the model gives it.
    EXPECT_TRUE(showsText(page, *model.switchDisabledReason()));
    EXPECT_TRUE(showsText(page, u"Phone Companion"_s));
    for (QPushButton* button : page.findChildren<QPushButton*>()) {
        if (button->text() == u"Test connection"_s) {
            EXPECT_FALSE(button->isEnabled());
        }
    }
    screenshots(page, u"not-configured"_s);
}

TEST_F(CloudSyncSettingsViewTest, ConfiguredTheSwitchFollowsTheCoordinatorAndTheKeyIsHidden)
{
    QSettings settings;
    // The address, database and login stored here equal those of the account below, so model and
    // coordinator agree. The password and key are handed to the coordinator alone.
    settings.setValue(QString::fromLatin1(SyncAccountStore::serverURLKey), u"http://127.0.0.1:5984"_s);
    settings.setValue(QString::fromLatin1(SyncAccountStore::databaseKey), u"velk"_s);
    settings.setValue(QString::fromLatin1(SyncAccountStore::loginKey), u"al"_s);
    sync::SyncAccount account{QUrl(u"http://127.0.0.1:5984"_s), u"velk"_s, u"al"_s, u"pw"_s,
                              sync::SyncKey::generate()};
    CloudSyncCoordinator coordinator(sessions, account, QDBusConnection::sessionBus());
    CloudSyncSettingsModel model(coordinator);
    CloudSyncSettingsView page(model);
    page.resize(520, 420);
    page.show();
    EXPECT_TRUE(syncSwitch(page).isEnabled());
    EXPECT_TRUE(syncSwitch(page).isChecked());
    // The setup hint may exist as a label, but it must not be visible once an account is there.
    for (QLabel* label : page.findChildren<QLabel*>())
        EXPECT_FALSE(label->isVisible() && label->text().startsWith(u"Set up a sync server"_s));
    // Found by its accessible name, so the case also fails if a screen reader would lose that
    // name.
    QLineEdit* key = nullptr;
    for (QLineEdit* field : page.findChildren<QLineEdit*>())
        if (field->accessibleName() == u"Sync key"_s)
            key = field;
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->isVisible());
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    // The field holds the whole key in base64; only the echo mode hides it.
    EXPECT_EQ(key->text(), QString::fromLatin1(account.key->bytes().toBase64()));

    // First the coordinator changes and the switch follows, then a click goes the other way and
    // must reach both the coordinator and the settings.
    coordinator.setEnabled(false);
    EXPECT_FALSE(syncSwitch(page).isChecked());
    syncSwitch(page).click();
    EXPECT_TRUE(coordinator.enabled());
    EXPECT_TRUE(QSettings().value(QString::fromLatin1(CloudSyncCoordinator::enabledKey)).toBool());
    // A screen reader toggles the switch without a click: stored all the same.
    QAccessible::queryAccessibleInterface(&syncSwitch(page))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(syncSwitch(page).isChecked());
    EXPECT_FALSE(coordinator.enabled());
    EXPECT_FALSE(QSettings().value(QString::fromLatin1(CloudSyncCoordinator::enabledKey)).toBool());
    // Taken after the toggle, so these pictures show a configured page with its switch off.
    screenshots(page, u"configured"_s);
}

} // namespace
} // namespace velk
