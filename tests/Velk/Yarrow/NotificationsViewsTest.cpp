/*
 * Shows the real drawer and bell widgets over a store that talks to a fake server, and checks what
 * a user would see, click or hear. Showing a widget starts its load, the answer changes the store,
 * and the widgets follow the store, so the tests wait for the window and then for the store or the
 * content to settle. Polling belongs to the visible drawer: it starts after the opening load and
 * stops on hiding. Some tests also save light and dark screenshots on the way.
 */
#include "YarrowNotificationFixtures.h"
#include "YarrowTestHome.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Shell/StockWidgetPalette.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Notifications/NotificationRow.h>
#include <Velk/Yarrow/Notifications/NotificationsBellButton.h>
#include <Velk/Yarrow/Notifications/NotificationsDrawer.h>
#include <Velk/Yarrow/Notifications/NotificationsStore.h>

#include <support/FakeYarrowServer.h>
#include <support/WaitUntil.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using yarrow::test::FakeYarrowServer;
using Reply = FakeYarrowServer::Reply;
using Content = NotificationsDrawerModel::Content;

// The fixture's dates are fixed too, so its sections and ages come out the same on whatever day
// the tests run.
const QDateTime fixedNow = QDateTime(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC);

// The folder is a macro set at build time. A file that can't be opened fails the test without
// ending it, and the result is then empty.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(VELK_YARROW_VIEW_FIXTURES "/") + QLatin1StringView(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// A failed save returns from this helper but not from the test that called it. The widget is left
// with the dark palette, since that one is applied last.
void saveScreenshots(QWidget& widget, const QString& name)
{
    QDir().mkpath(QStringLiteral(VELK_SCREENSHOTS));
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        widget.setPalette(stockWidgetPalette(appearance));
        // Lets the widget handle its palette change before the grab, so the picture does not mix
        // both appearances.
        QCoreApplication::processEvents();
        const QString suffix = appearance == Appearance::light ? u"-light.png"_s : u"-dark.png"_s;
        ASSERT_TRUE(widget.grab().save(QStringLiteral(VELK_SCREENSHOTS "/") + name + suffix));
    }
}

// The drawer and the bell over a store that talks to a fake service, on a fixed clock.
class NotificationsViewsTest : public ::testing::Test {
protected:
    // Both apps get the same answers, because the routes don't look at the app in the query. A
    // test that needs other replies sets the route again before it shows a widget.
    void SetUp() override
    {
        home.writeLogin(u"tok-drawer"_s, server.baseUrl().toString());
        preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}, {test::appId(1), u"docs"_s, u"Docs"_s}});
        preference.setSelectedAppId(test::appId(0));
        server.route("GET", "/api/cli/notifications", Reply::json(200, fixture("notifications.json")));
        server.route("PATCH", "/api/cli/notifications/read", Reply::json(200, R"({"ok":true})"));
    }

    qsizetype loads() const { return server.requests("GET", "/api/cli/notifications").size(); }
    qsizetype marks() const { return server.requests("PATCH", "/api/cli/notifications/read").size(); }

    // Looks through the rows the drawer has at this moment and gives null if none has the title.
    // Tests look a row up again after a mark instead of keeping the old pointer.
    NotificationRow* row(NotificationsDrawer& drawer, const QString& title)
    {
        for (NotificationRow* row : drawer.rows())
            if (row->notification().title == title)
                return row;
        return nullptr;
    }

    test::YarrowTestHome home;
    FakeYarrowServer server;
    Keychain keychain;
    YarrowPreference preference{keychain, YarrowDeployment{}};
    NotificationsStore store{preference, [] { return fixedNow; }};
};

TEST_F(NotificationsViewsTest, TheOpenDrawerListsTodayYesterdayAndEarlierAndPollsOnlyWhileShown)
{
    NotificationsDrawer drawer(store);
    // Building the drawer loads nothing, so it starts out empty and not loading.
    EXPECT_EQ(drawer.content(), Content::empty);
    drawer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&drawer));
    // Both conditions are needed: the list can be in the store a moment before the drawer goes on
    // to start polling.
    ASSERT_TRUE(test::waitUntil([&] { return drawer.content() == Content::list && store.polling(); }));
    // Still a single request although polling has begun, because the first poll waits for one
    // interval.
    EXPECT_EQ(loads(), 1);
    EXPECT_EQ(drawer.sectionTitles(), (QStringList{u"Today"_s, u"Yesterday"_s, u"Earlier"_s}));
    EXPECT_EQ(drawer.rows().size(), 4);
    EXPECT_TRUE(drawer.markAllReadButton()->isVisible());
    NotificationRow* unread = row(drawer, u"Review requested on #214"_s);
    ASSERT_TRUE(unread);
    EXPECT_TRUE(unread->showsDot());
    EXPECT_EQ(unread->titleLabel()->font().weight(), QFont::DemiBold);
    EXPECT_FALSE(row(drawer, u"Checkout is at risk"_s)->showsDot());
    // A screen reader hears what the dot and the weight show.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(unread)->text(QAccessible::Description), u"Unread"_s);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(row(drawer, u"Checkout is at risk"_s))->text(QAccessible::Description),
              u"Read"_s);
    saveScreenshots(drawer, u"notifications-drawer"_s);

    // Hiding has to stop the polling at once, with no event loop run in between.
    drawer.hide();
    EXPECT_FALSE(store.polling());
}

TEST_F(NotificationsViewsTest, ALongListScrollsToItsLastRowAndNoFurther)
{
    QList<QByteArray> notifications;
    // The times go back in steps of 7 hours, so index 19 is 133 hours old and the rows spread over
    // several days. Even indexes have no read time, which makes the 10 unread that the list
    // reports.
    for (int index = 0; index < 20; ++index)
        // Bodies of one to three lines.
        notifications.append(test::notificationJson(index, fixedNow.addSecs(-index * 3600 * 7).toString(Qt::ISODate),
                                                    index % 2 ? fixedNow.toString(Qt::ISODate) : QString())
                                 .replace("Body ", QByteArray("a body that runs on for a while ").repeated(index % 5)));
    // Replaces the fixture route from SetUp, and has to come before show(), which sends the
    // request.
    server.route("GET", "/api/cli/notifications", Reply::json(200, test::notificationListJson(notifications, 10)));
    NotificationsDrawer drawer(store);
    drawer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&drawer));
    ASSERT_TRUE(test::waitUntil([&] { return drawer.rows().size() == 20; }));
    auto* list = drawer.findChild<QScrollArea*>();
    QScrollBar* bar = list->verticalScrollBar();
    // The range can still grow while the rows are being laid out, so the bar is pushed to its
    // maximum again on each try. A maximum of 0 would mean there is nothing to scroll yet.
    ASSERT_TRUE(test::waitUntil([&] {
        bar->setValue(bar->maximum());
        return bar->maximum() > 0 && bar->value() == bar->maximum();
    }));
    QCoreApplication::processEvents();
    // The lowest row (the list runs newest first) ends, with the divider under it, at the list's
    // bottom margin: nothing but that margin lies below it.
    const QList<NotificationRow*> rows = drawer.rows();
    // Finds the lowest row by its place on screen, so the check does not depend on the order in
    // which rows() returns them.
    const NotificationRow* last = *std::max_element(rows.begin(), rows.end(), [](const NotificationRow* one, const NotificationRow* other) {
        return one->y() < other->y();
    });
    // Turns the row's bottom edge into viewport coordinates, which already take the scroll
    // position into account. In a viewport 400 high it has to lie between 388 and 400.
    const int lastBottom = last->mapTo(list->viewport(), QPoint(0, last->height())).y();
    EXPECT_GE(lastBottom, list->viewport()->height() - 12) << "scrolled past the last row";
    EXPECT_LE(lastBottom, list->viewport()->height()) << "the last row is in sight";
    saveScreenshots(drawer, u"notifications-drawer-end"_s);
}

TEST_F(NotificationsViewsTest, ADrawerClosedBeforeItsLoadEndsDoesNotStartPolling)
{
    server.route("GET", "/api/cli/notifications", [](const FakeYarrowServer::Request&) { return Reply::stall(); });
    NotificationsDrawer drawer(store);
    drawer.show();
    // The drawer must be hidden while its load is under way, so the request has to be out before
    // hide() is called.
    ASSERT_TRUE(test::waitUntil([&] { return loads() == 1; }));
    drawer.hide();
    server.http().respond(0, Reply::json(200, fixture("notifications.json")));
    ASSERT_TRUE(test::waitUntil([&] { return !store.loading(); }));
    // Gives the drawer's own code after the load a turn to run. Starting to poll there without
    // asking whether the drawer is still shown would be caught below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(store.polling());
}

TEST_F(NotificationsViewsTest, ClickingAnUnreadRowMarksItAndAReadRowDoesNothing)
{
    // Filling the store beforehand means the drawer has rows to click as soon as its window is up.
    QCoro::waitFor(store.load(true));
    NotificationsDrawer drawer(store);
    drawer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&drawer));

    // The read row is clicked first, so a request it sent would count among the marks checked
    // below.
    QTest::mouseClick(row(drawer, u"Checkout is at risk"_s), Qt::LeftButton);
    QTest::mouseClick(row(drawer, u"Review requested on #214"_s), Qt::LeftButton);
    NotificationRow* marked = row(drawer, u"Review requested on #214"_s);
    ASSERT_TRUE(marked);
    EXPECT_FALSE(marked->showsDot()) << "at once, before the service answers";
    EXPECT_EQ(marked->titleLabel()->font().weight(), QFont::Normal);
    // The fixture has 2 unread, and the click took one off.
    EXPECT_EQ(store.unreadCount(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return marks() == 1; })) << "only the unread row sent a request";

    QTest::mouseClick(drawer.markAllReadButton(), Qt::LeftButton);
    EXPECT_FALSE(drawer.markAllReadButton()->isVisible()) << "the count is 0 before the service answers";
    ASSERT_TRUE(test::waitUntil([&] { return marks() == 2; }));
}

TEST_F(NotificationsViewsTest, AFirstLoadStillRunningShowsTheSpinnerEvenAfterAnError)
{
    // The first load fails and leaves an error with no list, then the second one hangs, so error
    // and loading hold at the same time.
    server.route("GET", "/api/cli/notifications", [](const FakeYarrowServer::Request& request) {
        return request.index == 0 ? Reply::json(500, R"({"error":{"code":"x","message":"down"}})") : Reply::stall();
    });
    QCoro::waitFor(store.load(true));
    NotificationsDrawer drawer(store);
    EXPECT_EQ(drawer.content(), Content::error);
    // The load runs up to its first wait before the call returns, so the drawer already shows the
    // spinner on the next line. The task is kept so that the test can wait for its end.
    auto loading = store.load(true);
    EXPECT_EQ(drawer.content(), Content::loading);
    ASSERT_TRUE(test::waitUntil([&] { return loads() == 2; }));
    // Index 1 is the stalled second request. An empty list without an error then takes the drawer
    // from loading to empty.
    server.http().respond(1, Reply::json(200, R"({"notifications":[],"unread_count":0})"));
    QCoro::waitFor(loading);
    EXPECT_EQ(drawer.content(), Content::empty);
    EXPECT_FALSE(drawer.markAllReadButton()->isVisible());
}

TEST_F(NotificationsViewsTest, TheBellShowsUnreadAndOpensAndClosesTheDrawer)
{
    QWidget window;
    window.resize(300, 80);
    // The window owns the bell and deletes it at the end of the test, before the fixture's store
    // and preference go.
    auto* bell = new NotificationsBellButton(store, preference, &window);
    bell->move(20, 20);
    EXPECT_EQ(bell->presenter().symbolName(), u"bell"_s);
    EXPECT_EQ(bell->toolTip(), u"Notifications"_s);
    // Making the bell sends nothing, because its first load belongs to being shown.
    EXPECT_EQ(loads(), 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(test::waitUntil([&] { return store.unreadCount() == 2; })) << "the bell loads when first shown";
    EXPECT_EQ(bell->presenter().symbolName(), u"bell.badge"_s);
    EXPECT_EQ(bell->toolTip(), u"2 unread"_s);
    EXPECT_EQ(bell->accessibleName(), u"2 unread notifications"_s);

    preference.setSelectedAppId(test::appId(1));
    ASSERT_TRUE(test::waitUntil([&] { return loads() == 2; })) << "a new app reloads with the drawer closed";
    // The second request is the one for the new app, and the app is the first item of its query.
    EXPECT_EQ(server.requests("GET", "/api/cli/notifications").value(1).queryItems().value(0).second, u"docs"_s);

    QTest::mouseClick(bell, Qt::LeftButton, {}, QPoint(10, 13));
    ASSERT_TRUE(bell->presenter().drawerOpen());
    ASSERT_TRUE(bell->popover());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bell->popover()));
    // Waits until the load has ended and polling has started, so the picture shows a settled
    // drawer and the later check that polling stopped has something to stop.
    ASSERT_TRUE(test::waitUntil([&] { return !store.loading() && store.polling(); }));
    // One load came from showing the bell, one from the new app and one from opening the drawer.
    // Polling may have added more, hence at least 3 and not exactly 3.
    EXPECT_GE(loads(), 3) << "opening reloads";
    saveScreenshots(window, u"notifications-bell-open"_s);

    // Hides the popover behind the bell's back, as a click outside it would. The bell has to
    // notice by itself, or its next click would close a drawer that is already gone.
    bell->popover()->hide();
    EXPECT_FALSE(bell->presenter().drawerOpen()) << "a dismissed popover leaves the bell closed and untinted";
    EXPECT_FALSE(store.polling());

    QTest::mouseClick(bell, Qt::LeftButton, {}, QPoint(10, 13));
    ASSERT_TRUE(bell->presenter().drawerOpen());
    // With the drawer open the same click closes it, so the bell must not open it anew.
    QTest::mouseClick(bell, Qt::LeftButton, {}, QPoint(10, 13));
    EXPECT_FALSE(bell->presenter().drawerOpen());
    EXPECT_FALSE(bell->popover()->isVisible());
}

TEST_F(NotificationsViewsTest, ABellShownBeforeTheAppListCameLoadsOnceItComes)
{
    // As after a relaunch: the selection is remembered, the apps are not fetched yet.
    const QList<yarrow::YarrowApp> apps = preference.cachedApps();
    // The selected id stays, but with no app to match it there is no slug to ask for, so showing
    // the bell sends nothing.
    preference.setCachedApps({});
    ASSERT_EQ(preference.selectedAppId(), test::appId(0));
    QWidget window;
    auto* bell = new NotificationsBellButton(store, preference, &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(loads(), 0);
    // No further show or click follows, so the arrival of the apps alone has to start the load.
    preference.setCachedApps(apps);
    EXPECT_TRUE(test::waitUntil([&] { return store.unreadCount() == 2; }));
    EXPECT_EQ(bell->presenter().symbolName(), u"bell.badge"_s);
}

} // namespace
} // namespace velk
