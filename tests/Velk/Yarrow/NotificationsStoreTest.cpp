/*
 * Drives the notifications store over HTTP against a fake server and checks what it holds after
 * loads, marks and polls. A test sets a route, calls the store and then either waits for the
 * load's task or polls until a request or an error shows up, because marks return before the
 * server answers. Stalled replies hold a request open so that the state in between can be checked,
 * and the test later answers them by request index. The preference supplies the login and the
 * selected app, and changing either one under the store is part of what is tested.
 */
#include "YarrowNotificationFixtures.h"
#include "YarrowTestHome.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Notifications/NotificationsStore.h>

#include <support/FakeYarrowServer.h>
#include <support/WaitUntil.h>

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk {
namespace {

using yarrow::test::FakeYarrowServer;
using Reply = FakeYarrowServer::Reply;

// The store's clock returns this time, so the read time that a mark sets can be compared exactly.
const QDateTime fixedNow = QDateTime(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC);

// The first notification is unread and the second was read at 10:30, which agrees with the unread
// count of 1 sent beside the list.
const QByteArray twoNotifications = test::notificationListJson(
    {test::notificationJson(1, u"2026-03-04T11:00:00Z"_s),
     test::notificationJson(2, u"2026-03-04T10:00:00Z"_s, u"2026-03-04T10:30:00Z"_s)},
    1);

const Reply serverError = Reply::json(500, R"({"error":{"code":"x","message":"down"}})");

// The store against a fake service reached through the login file of a temporary home, on a fixed clock.
class NotificationsStoreTest : public ::testing::Test {
protected:
    // A load needs a login, a selected app and that app among the cached ones, since the request
    // names the app by its slug and the selection holds just an id.
    void SetUp() override
    {
        home.writeLogin(u"tok-notifications"_s, server.baseUrl().toString());
        preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}});
        preference.setSelectedAppId(test::appId(0));
    }

    // Replaces the route and waits until the forced load has ended, so the caller can check the
    // store on the next line.
    void loadWith(const Reply& reply)
    {
        server.route("GET", "/api/cli/notifications", reply);
        QCoro::waitFor(store.load(true));
    }

    QList<FakeYarrowServer::Request> marks() const { return server.requests("PATCH", "/api/cli/notifications/read"); }

    // Waits for the mark with this number, counted from 1. If it never comes, the expectation
    // fails but the test goes on, and value() then gives a default request instead of reading past
    // the end.
    FakeYarrowServer::Request waitForMark(qsizetype count = 1)
    {
        EXPECT_TRUE(test::waitUntil([&] { return marks().size() >= count; }));
        return marks().value(count - 1);
    }

    qsizetype loads() const { return server.requests("GET", "/api/cli/notifications").size(); }

    // Members are built from top to bottom and destroyed in reverse. The store uses the preference
    // and the preference the keychain, so the store has to stay last.
    test::YarrowTestHome home;
    FakeYarrowServer server;
    Keychain keychain;
    YarrowPreference preference{keychain, YarrowDeployment{}};
    NotificationsStore store{preference, [] { return fixedNow; }};
};

TEST_F(NotificationsStoreTest, ALoadKeepsTheServicesPageAndCount)
{
    loadWith(Reply::json(200, twoNotifications));
    ASSERT_EQ(store.notifications().size(), 2);
    EXPECT_EQ(store.notifications()[0].title, u"Title 1"_s);
    EXPECT_EQ(store.unreadCount(), 1);
    EXPECT_EQ(store.lastLoadedSlug(), u"velk"_s);
    EXPECT_FALSE(store.loading());
    EXPECT_EQ(store.lastError(), std::nullopt);
    const auto request = server.requests("GET", "/api/cli/notifications").value(0);
    EXPECT_EQ(request.queryItems(), (QList<std::pair<QString, QString>>{{u"app"_s, u"velk"_s}, {u"limit"_s, u"50"_s}}))
        << "unread_only is left out";
}

TEST_F(NotificationsStoreTest, MissingOrUnreadableListsAreEmptyWithoutErrorAndOtherFailuresKeepTheList)
{
    struct Case {
        const char* name;
        Reply reply;
        qsizetype expectedCount;
        bool error;
    };
    const Case cases[] = {
        {"404", Reply::json(404, R"({"error":{"code":"not_found","message":"gone"}})"), 0, false},
        {"bad JSON", Reply::json(200, "{\"notifications\": [tru"), 0, false},
        {"500", serverError, 2, true},
        {"reset", Reply::reset(), 2, true},
    };
    for (const Case& c : cases) {
        // A good list comes before the reply under test, so that a count of 2 afterwards means the
        // list was kept and a count of 0 means it was cleared.
        loadWith(Reply::json(200, twoNotifications));
        ASSERT_EQ(store.notifications().size(), 2);
        loadWith(c.reply);
        EXPECT_EQ(store.notifications().size(), c.expectedCount) << c.name;
        // The count follows the list: 1 when the two notifications are kept, 0 when they are gone.
        EXPECT_EQ(store.unreadCount(), c.expectedCount ? 1 : 0) << c.name;
        EXPECT_EQ(store.lastError().has_value(), c.error) << c.name;
        EXPECT_FALSE(store.loading()) << c.name;
    }
    // The connection reset was the last case, so this is the text shown for a failure that brought
    // no answer from the service.
    EXPECT_EQ(store.lastError(), u"The operation couldn't be completed."_s);
}

TEST_F(NotificationsStoreTest, TwoQuickForcedLoadsLeaveOnlyTheSecondsOutcome)
{
    // The first request is left hanging while later ones are answered, which lets the second load
    // finish before the first.
    server.route("GET", "/api/cli/notifications", [](const FakeYarrowServer::Request& request) {
        return request.index == 0 ? Reply::stall() : Reply::json(200, twoNotifications);
    });
    auto first = store.load(true);
    // The first request must have arrived before the second load starts, or the two could swap
    // their indexes and the wrong one would stall.
    ASSERT_TRUE(test::waitUntil([&] { return loads() == 1; }));
    EXPECT_TRUE(store.loading());
    QCoro::waitFor(store.load(true));
    EXPECT_EQ(store.notifications().size(), 2);
    EXPECT_FALSE(store.loading());

    // The overtaken request now fails late. Its outcome has to be dropped, or the error would
    // appear over a list that loaded well.
    server.http().respond(0, serverError);
    QCoro::waitFor(first);
    EXPECT_EQ(store.lastError(), std::nullopt) << "the superseded load shows no error";
    EXPECT_EQ(store.notifications().size(), 2);
    EXPECT_FALSE(store.loading());
}

TEST_F(NotificationsStoreTest, AnUnforcedLoadOfTheAppBeingLoadedSendsNothing)
{
    loadWith(Reply::json(200, twoNotifications));
    server.route("GET", "/api/cli/notifications", [](const FakeYarrowServer::Request&) { return Reply::stall(); });
    auto running = store.load(true);
    ASSERT_TRUE(test::waitUntil([&] { return loads() == 2; }));
    // This wait returns although the running load is still stalled, so the unforced load does not
    // wait for the other one to end.
    QCoro::waitFor(store.load(false));
    EXPECT_EQ(loads(), 2);
    EXPECT_TRUE(store.loading());
    // Index 1 is the stalled request, because the load at the start of the test took index 0.
    server.http().respond(1, Reply::json(200, twoNotifications));
    QCoro::waitFor(running);
    EXPECT_FALSE(store.loading());
}

TEST_F(NotificationsStoreTest, NothingIsLoadedWithYarrowOffOrWithoutASelectedApp)
{
    preference.setEnabled(false);
    QCoro::waitFor(store.load(true));
    preference.setEnabled(true);
    // App 7 is not among the cached apps, so the selection leads to no slug that a request could
    // name.
    preference.setSelectedAppId(test::appId(7));
    QCoro::waitFor(store.load(true));
    EXPECT_EQ(loads(), 0);
}

TEST_F(NotificationsStoreTest, MarkingAReadOrUnknownNotificationStillSendsTheRequest)
{
    loadWith(Reply::json(200, twoNotifications));
    server.route("PATCH", "/api/cli/notifications/read", Reply::json(200, R"({"ok":true})"));
    // This is a copy, so it still holds the original values when it is compared with the store's
    // entry after the mark.
    const yarrow::YarrowNotification alreadyRead = store.notifications()[1];
    store.markRead(alreadyRead);
    // The notification was read already, so the count stays at 1 instead of dropping to 0.
    EXPECT_EQ(store.unreadCount(), 1);
    EXPECT_EQ(store.notifications()[1], alreadyRead);
    const auto request = waitForMark();
    EXPECT_EQ(request.queryItems(), (QList<std::pair<QString, QString>>{{u"app"_s, u"velk"_s}}));
    EXPECT_EQ(QJsonDocument::fromJson(request.body).object(),
              (QJsonObject{{u"ids"_s, QJsonArray{yarrow::uuidText(alreadyRead.id)}}}));

    // Takes over all the fields but gets a fresh id, which no notification in the list has. The
    // request goes out all the same and the list gains no entry.
    yarrow::YarrowNotification unknown = alreadyRead;
    unknown.id = QUuid::createUuid();
    store.markRead(unknown);
    waitForMark(2);
    EXPECT_EQ(store.notifications().size(), 2);
}

TEST_F(NotificationsStoreTest, MarkingReadChangesAtOnceAndTheCountNeverGoesBelowZero)
{
    // The service reports 0 unread beside an unread notification. Taking one off that count would
    // give -1, so the store has to stop at 0.
    loadWith(Reply::json(200, test::notificationListJson({test::notificationJson(1, u"2026-03-04T11:00:00Z"_s)}, 0)));
    // With the answer held back, whatever the checks below see was changed by the store itself.
    server.route("PATCH", "/api/cli/notifications/read", [](const FakeYarrowServer::Request&) { return Reply::stall(); });
    store.markRead(store.notifications()[0]);
    EXPECT_FALSE(store.notifications()[0].isUnread());
    EXPECT_EQ(store.notifications()[0].readAt, fixedNow);
    EXPECT_EQ(store.unreadCount(), 0);
}

TEST_F(NotificationsStoreTest, RefusedMarksRestoreTheSnapshotAndSaySo)
{
    struct Case {
        const char* name;
        std::function<void(NotificationsStore&)> mark;
        QString message;
    };
    const Case cases[] = {
        {"one", [](NotificationsStore& s) { s.markRead(s.notifications()[0]); }, u"Couldn't mark as read."_s},
        {"all", [](NotificationsStore& s) { s.markAllRead(); }, u"Couldn't mark all as read."_s},
    };
    for (const Case& c : cases) {
        loadWith(Reply::json(200, twoNotifications));
        const QList<yarrow::YarrowNotification> before = store.notifications();
        server.route("PATCH", "/api/cli/notifications/read", serverError);
        c.mark(store);
        // Both marks end at 0 before the answer: marking one takes the count from 1 to 0, and
        // marking all clears it.
        EXPECT_EQ(store.unreadCount(), 0) << c.name;
        EXPECT_FALSE(store.notifications()[0].isUnread()) << c.name;
        // The wait relies on the good loads having cleared the error of the case before, otherwise
        // it would end at once on the old message.
        ASSERT_TRUE(test::waitUntil([&] { return store.lastError().has_value(); })) << c.name;
        EXPECT_EQ(store.lastError(), c.message) << c.name;
        EXPECT_EQ(store.notifications(), before) << c.name;
        EXPECT_EQ(store.unreadCount(), 1) << c.name;
        loadWith(Reply::json(200, twoNotifications));
    }
}

TEST_F(NotificationsStoreTest, AMarkAllTheServiceTakesClearsTheLastError)
{
    loadWith(Reply::json(200, twoNotifications));
    // The failed load leaves an error and keeps the two notifications, so there is both an error
    // to clear and something to mark.
    loadWith(serverError);
    ASSERT_TRUE(store.lastError().has_value());
    server.route("PATCH", "/api/cli/notifications/read", Reply::json(200, R"({"ok":true})"));
    store.markAllRead();
    const auto request = waitForMark();
    EXPECT_EQ(QJsonDocument::fromJson(request.body).object(), (QJsonObject{{u"all"_s, true}}));
    ASSERT_TRUE(test::waitUntil([&] { return !store.lastError().has_value(); }));
    EXPECT_EQ(store.unreadCount(), 0);
    for (const yarrow::YarrowNotification& notification : store.notifications())
        EXPECT_FALSE(notification.isUnread());
    // Marking all fills in a read time just where there was none: the second notification keeps
    // 10:30 and does not get the fixed 12:00.
    EXPECT_EQ(store.notifications()[1].readAt, QDateTime::fromString(u"2026-03-04T10:30:00Z"_s, Qt::ISODate))
        << "a notification read before keeps its time";
}

TEST_F(NotificationsStoreTest, NoMarkActsOnAProductOrAnAccountLeft)
{
    preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}, {test::appId(1), u"ops"_s, u"Ops"_s}});
    loadWith(Reply::json(200, twoNotifications));
    server.route("PATCH", "/api/cli/notifications/read", serverError);
    // Another product chosen in another window; its list has not come yet, and Velk's has gone.
    preference.setSelectedAppId(test::appId(1));
    // No event loop has run since the selection changed, so the store hides the old product's list
    // as soon as it is asked, not when the next load ends.
    EXPECT_TRUE(store.notifications().isEmpty());
    EXPECT_EQ(store.unreadCount(), 0);
    store.markAllRead();

    // Ops's list comes; a login changed under the drawer then takes it away, and nothing is marked.
    loadWith(Reply::json(200, twoNotifications));
    ASSERT_EQ(store.notifications().size(), 2);
    // The file changes without a word to the store, so the mark itself has to find out that the
    // list it holds belongs to another login.
    home.writeLogin(u"tok-bravo"_s, server.baseUrl().toString());
    store.markAllRead();
    // The list may be empty by now. value(0) then gives a default notification, where an index
    // would be out of range.
    store.markRead(store.notifications().value(0));
    EXPECT_TRUE(marks().isEmpty());
    EXPECT_TRUE(store.notifications().isEmpty());
}

TEST_F(NotificationsStoreTest, PollingReloadsAtItsIntervalUntilStopped)
{
    server.route("GET", "/api/cli/notifications", Reply::json(200, twoNotifications));
    store.startPolling(10ms);
    store.startPolling(10ms);
    // No event loop has run yet, so a request here could only come from the starts themselves.
    EXPECT_EQ(loads(), 0) << "the first reload waits one interval";
    ASSERT_TRUE(test::waitUntil([&] { return loads() >= 3; }));
    store.stopPolling();
    EXPECT_FALSE(store.polling());
    // A poll load already under way may still end; after it, nothing more is asked for.
    ASSERT_TRUE(test::waitUntil([&] { return !store.loading(); }));
    const qsizetype stoppedAt = loads();
    // Waiting for these two loads runs the event loop, which gives a timer left behind the chance
    // to fire. A poll among them would push the count above the two loads asked for here.
    QCoro::waitFor(store.load(true));
    QCoro::waitFor(store.load(true));
    EXPECT_EQ(loads(), stoppedAt + 2);
}

} // namespace
} // namespace velk
