// A click on a terminal's notification, and the agent tool's request to see its terminal, bring a
// minimised window back, under openbox on Xvfb with a notification server of the test's own on the
// bus of dbus-run-session.
#include "../Attention/FakeNotificationServer.h"
#include "../Windows/WindowFixture.h"

#include <Platform/DesktopNotifier.h>
#include <Velk/App/VelkWindow.h>
#include <Velk/App/WindowRaise.h>
#include <Velk/Attention/NotificationManager.h>

#include <support/WindowManager.h>

#include <QDBusConnection>
#include <QScopeGuard>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk;
using velk::test::FakeNotificationServer;
using velk::test::waitUntil;

namespace {

// Back on the screen and no longer minimised.
bool inFront(QWidget& window)
{
    return window.windowHandle() && window.windowHandle()->isExposed() && !window.isMinimized();
}

bool minimised(QWidget& window)
{
    window.showMinimized();
    return waitUntil([&] { return window.windowHandle() && !window.windowHandle()->isExposed(); });
}

} // namespace

TEST(NotificationClickUnderOpenbox, AMinimisedWindowComesBackToShowTheQuestion)
{
    velk::test::WindowFixture fixture;
    FakeNotificationServer server({u"actions"_s, u"body"_s});
    ASSERT_TRUE(server.start());
    WindowSessionModel& model = fixture.makeWindow();
    TerminalSession& session = model.newTerminal();
    // The window the model is shown in, known by its identity as a Velk window is.
    QWidget window;
    window.setProperty(VelkWindow::idProperty.data(), model.id().value.toString(QUuid::WithoutBraces).toUpper());
    window.resize(480, 320);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return inFront(window); }));
    // Started once the window is on the screen, the window manager takes it over as it begins, as in
    // the browser's window tests; a window shown while openbox started stayed unseen on a busy machine.
    velk::test::WindowManager manager;
    ASSERT_TRUE(manager.isManaging());
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return inFront(window); }));

    platform::DesktopNotifier notifier(QDBusConnection::sessionBus());
    NotificationManager notifications(&notifier, &fixture.store, &fixture.windows, &raiseWindow);
    NotificationManager::setShared(&notifications);
    const auto unset = qScopeGuard([] { NotificationManager::setShared(nullptr); });
    ASSERT_TRUE(fixture.waitForShell(session));
    fixture.type(session, u"read -p \"$(printf '%s? [Y/%s] ' Proceed n)\" a\r"_s);
    ASSERT_TRUE(waitUntil([&] { return server.notified().size() == 1; }, std::chrono::seconds(30)));

    ASSERT_TRUE(minimised(window));
    server.sendActionInvoked(server.notified().last().id, u"default"_s);
    EXPECT_TRUE(waitUntil([&] { return inFront(window); })) << "the window stayed minimised";
    EXPECT_EQ(model.viewMode(), ViewMode::triage());

    // The agent tool asks to see its terminal the same way.
    ASSERT_TRUE(minimised(window));
    raiseWindow(model.id(), {});
    EXPECT_TRUE(waitUntil([&] { return inFront(window); })) << "the window stayed minimised";
}
