// The notifications page reads its status from a real session bus of the test's own, where nothing
// can be started for the notification name: with a notification server of the test's own the page
// says notifications are on; without one they are denied, and it says they are turned off.
#include "../Attention/FakeNotificationServer.h"
#include "../Windows/WindowFixture.h"

#include <Platform/DesktopNotifier.h>
#include <support/PrivateDBus.h>
#include <Velk/Welcome/WelcomeNotificationsStep.h>
#include <Velk/Windows/WelcomeTabModel.h>

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QLabel>
#include <QStackedWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// The texts of the block under the page's header.
QStringList shownTexts(QWidget& page)
{
    QStringList texts;
    for (QLabel* label : page.findChild<QStackedWidget*>()->currentWidget()->findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

TEST(WelcomeNotificationsOnDBus, TheStatusComesFromTheNotificationServer)
{
    // Before anything in the process reaches the session bus, which is then fixed for its life.
    test::PrivateDBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    test::WindowFixture fixture;
    WindowSessionModel& window = fixture.makeWindow();
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    platform::DesktopNotifier notifier(QDBusConnection::sessionBus());
    NotificationManager manager(&notifier, &fixture.store, &fixture.windows);
    NotificationManager::setShared(&manager);
    WelcomeTabModel model;
    WelcomeNotificationsStep page(window, model);
    page.show();

    page.refreshNotificationStatus();
    EXPECT_EQ(model.notificationStatus(), NotificationAuthorization::denied);
    EXPECT_TRUE(shownTexts(page).contains(u"Notifications are turned off for Velk in Settings."_s)) << shownTexts(page).join(u'|').toStdString();

    auto server = std::make_unique<test::FakeNotificationServer>(QStringList{u"body"_s});
    ASSERT_TRUE(server->start());
    page.refreshNotificationStatus();
    EXPECT_EQ(model.notificationStatus(), NotificationAuthorization::authorized);
    EXPECT_TRUE(shownTexts(page).contains(u"Notifications are on"_s)) << shownTexts(page).join(u'|').toStdString();

    NotificationManager::setShared(nullptr);
}

TEST(WelcomeNotificationsOnDBus, WithoutASessionBusThereIsNothingToAsk)
{
    test::WindowFixture fixture;
    WindowSessionModel& window = fixture.makeWindow();
    NotificationManager manager(nullptr, &fixture.store, &fixture.windows);
    NotificationManager::setShared(&manager);
    WelcomeTabModel model;
    WelcomeNotificationsStep page(window, model);
    page.show();
    page.refreshNotificationStatus();
    EXPECT_EQ(model.notificationStatus(), NotificationAuthorization::denied);
    EXPECT_TRUE(shownTexts(page).contains(u"Notifications are turned off for Velk in Settings."_s)) << shownTexts(page).join(u'|').toStdString();
    NotificationManager::setShared(nullptr);
}

} // namespace
} // namespace velk
