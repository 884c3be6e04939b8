/*
 * Checks what becomes of the loaded data when the service refuses a token with a 401. A fixture
 * puts the stores over one shared preference and a fake service that looks up each request's token
 * in a set of revoked ones. A typical test signs in, loads, revokes the token and lets one store
 * run into the refusal; the preference then drops the account's apps and the other stores follow
 * it. The tests also cover a login that replaces the refused one, a refusal that arrives for old
 * credentials, refused pin changes, and the retries after an app list that failed otherwise.
 */
#include "YarrowNotificationFixtures.h"
#include "YarrowTestHome.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Documents/MarkdownController.h>
#include <Velk/Yarrow/Changes/ChangesBoardPresenter.h>
#include <Velk/Yarrow/Changes/ChangesModel.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Notifications/NotificationsDrawerModel.h>
#include <Velk/Yarrow/Notifications/NotificationsStore.h>
#include <Velk/Yarrow/Pins/PinsStore.h>
#include <Velk/Yarrow/Plan/PlanFeaturesModel.h>
#include <Velk/Yarrow/Plan/PlanScreenContent.h>
#include <Velk/Yarrow/Plan/ProductSwitcherModel.h>
#include <Velk/Yarrow/Updates/UpdatesModel.h>

#include <support/FakeYarrowChanges.h>
#include <support/FakeYarrowServer.h>
#include <support/WaitUntil.h>

#include <QCoro/QCoroTask>
#include <QFile>
#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using yarrow::test::FakeYarrowServer;
using Reply = FakeYarrowServer::Reply;

QByteArray digestBody()
{
    QFile file(QStringLiteral(VELK_YARROW_VIEW_FIXTURES "/digest-card.json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every store of the Yarrow screens over one preference, against a fake service that answers each
// token it knows until the test revokes it, and 401 from then on.
class RefusedTokenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registers a GET answer that depends on the token. `revoked` is read at each request and
        // not when the route is made, so a token added to it is refused from the next request on.
        const auto serve = [this](const QByteArray& path, QByteArray body) {
            server.route("GET", path, [this, body](const FakeYarrowServer::Request& request) {
                return revoked.contains(request.header("Authorization")) ? Reply::json(401, "{}") : Reply::json(200, body);
            });
        };
        serve("/api/cli/apps", test::appListBody({u"velk"_s, u"pad"_s}));
        serve("/api/cli/notifications",
              test::notificationListJson({test::notificationJson(1, u"2026-03-04T11:00:00Z"_s)}, 1));
        serve("/api/cli/pins", R"({"pins":[]})");
        serve("/api/cli/digest", digestBody());
        serve("/api/cli/changes", yarrow::test::changesListBody({yarrow::test::FakePullRequest{}}));
        serve("/api/cli/features", R"({"features":[{"slug":"checkout","name":"Checkout"}]})");
    }

    // Signs in with the command-line tool and loads every store for that account.
    void signInAndLoad(const QString& token)
    {
        // The app list comes first because the stores load for the chosen product. The pins are
        // not loaded explicitly, so a test that needs them does so itself. An assertion that fails
        // returns from this helper alone.
        home.writeLogin(token, server.baseUrl().toString());
        preference.recheckTokenSource();
        QCoro::waitFor(preference.loadAppsIfNeeded());
        QCoro::waitFor(notifications.load(true));
        QCoro::waitFor(updates.refresh(true));
        QCoro::waitFor(changes.refresh(true));
        QCoro::waitFor(features.reloadFeatures());
        ASSERT_EQ(preference.cachedApps().size(), 2);
        ASSERT_EQ(notifications.unreadCount(), 1);
        ASSERT_EQ(updates.content(), UpdatesModel::Content::digest);
        ASSERT_TRUE(changes.envelope());
        ASSERT_EQ(features.features().size(), 1);
    }

    test::YarrowTestHome home;
    FakeYarrowServer server;
    // Holds whole header values, `Bearer ` included, since that is what the routes look up; a bare
    // token would match nothing.
    QSet<QByteArray> revoked;
    Keychain keychain;
    // The stores below refer to this one preference and are declared after it, so they are
    // destroyed before it.
    YarrowPreference preference{keychain, YarrowDeployment{}};
    NotificationsStore notifications{preference};
    PinsStore pins{preference};
    UpdatesModel updates{preference};
    ChangesModel changes{preference, pins};
    MarkdownController markdown;
    PlanFeaturesModel features{preference, markdown};
};

// Takes each of four stores in turn as the one that meets the refusal. Its own screen must give
// the reason, while the rest, down to the unread count, is emptied. The pass then goes on loading
// with the same token to show that the refusal is not announced twice.
TEST_F(RefusedTokenTest, ARefusedTokenDropsWhatItLoadedEverywhereWhileTheRefusingScreenSaysWhy)
{
    QSignalSpy announced(&preference, &YarrowPreference::credentialsChanged);
    const struct {
        const char* name;
        std::function<void()> refusedLoad;
        std::function<QString()> shownFailure;
        QString expected;
    } cases[] = {
        {"the notifications' poll", [&] { QCoro::waitFor(notifications.load(true)); },
         [&] { return notifications.lastError().value_or(QString()); }, u"The operation couldn't be completed."_s},
        {"the Updates screen's refresh", [&] { QCoro::waitFor(updates.refresh(true)); },
         [&] { return updates.errorMessage(); }, u"Your Yarrow key was rejected. Run `yarrow login` in your terminal again, or paste a new token in Settings \u2192 Yarrow."_s},
        {"the Changes board's refresh", [&] { QCoro::waitFor(changes.refresh(true)); },
         [&] { return changes.loadError() ? ChangesBoardPresenter::bannerMessage(*changes.loadError()) : QString(); },
         u"Your Yarrow key was rejected. Run `yarrow login` in your terminal again, or paste a new token in Settings \u2192 Yarrow."_s},
        {"the Plan's feature list", [&] { QCoro::waitFor(features.reloadFeatures()); },
         [&] { return features.error().value_or(QString()); }, u"Your Yarrow key was rejected. Run `yarrow login` in your terminal again, or paste a new token in Settings \u2192 Yarrow."_s},
    };
    int account = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new token for each pass, `tok-1` to `tok-4`, because the one before stays revoked.
        const QString token = u"tok-%1"_s.arg(++account);
        signInAndLoad(token);
        revoked.insert("Bearer " + token.toUtf8());
        // Read after signing in, so that announcements made by the login itself do not count
        // towards the one expected.
        const qsizetype before = announced.size();
        const qsizetype appRequests = server.requests("GET", "/api/cli/apps").size();

        // One load is enough: its 401 has to empty the other stores too, though the test has not
        // asked them to load.
        c.refusedLoad();
        EXPECT_EQ(c.shownFailure(), c.expected) << "shown after everything else let go";
        EXPECT_TRUE(preference.credentialsRefused());
        EXPECT_TRUE(preference.cachedApps().isEmpty());
        // The id stays though the list it came from is empty, so the same product can be taken up
        // again when a list arrives.
        EXPECT_EQ(preference.selectedAppId(), test::appId(0)) << "the chosen product waits for the next login";
        EXPECT_FALSE(productSwitcher::shouldShow(preference));
        EXPECT_EQ(planScreenContent(preference, PlanTab::features), PlanScreenContent::keyRejected);
        EXPECT_EQ(NotificationsDrawerModel::content(notifications), NotificationsDrawerModel::Content::keyRejected);
        EXPECT_EQ(notifications.unreadCount(), 0);
        EXPECT_TRUE(notifications.notifications().isEmpty());
        EXPECT_NE(updates.content(), UpdatesModel::Content::digest);
        EXPECT_FALSE(changes.envelope());

        // The apps are asked for again, and that request's own 401 ends it.
        EXPECT_TRUE(test::waitUntil([&] { return server.requests("GET", "/api/cli/apps").size() > appRequests; }));
        // Two more loads with the refused token. The count must stay at one more than before, or a
        // repeated refusal would empty the screens again.
        QCoro::waitFor(preference.loadAppsIfNeeded());
        QCoro::waitFor(notifications.load(true));
        EXPECT_EQ(announced.size(), before + 1) << "a refused token is dropped once";
        EXPECT_TRUE(preference.cachedApps().isEmpty());
    }
}

// Signs in twice per case, first with the old token and then with the new, and waits for the board
// and Updates to fill by themselves. Choosing the second product, `pad`, in between tells the
// outcomes apart: it is kept by a login after a refusal, and gives way to `velk`, the new
// account's first, when someone else logs in.
TEST_F(RefusedTokenTest, NewCredentialsFillTheBoardAndUpdatesOnViewWithNoClickAlsoWhenTheProductStays)
{
    ChangesBoardPresenter board(changes, nullptr, std::chrono::milliseconds(40));
    // What Updates says at every change: never that there is no digest, which nobody asked.
    QList<UpdatesModel::Content> shown;
    QObject::connect(&updates, &UpdatesModel::changed, [&] { shown.append(updates.content()); });
    // Searches the recorded requests for one with this path, token and product. That shows the
    // request was sent, not that its answer was taken in, hence the checks of loading() and
    // content() beside it.
    const auto loadedFor = [&](const QByteArray& path, const QByteArray& token, const QByteArray& app = "pad") {
        for (const auto& request : server.requests("GET", path))
            if (request.path.endsWith(path) && request.header("Authorization") == "Bearer " + token
                && request.queryItems().contains(std::pair(u"app"_s, QString::fromUtf8(app))))
                return true;
        return false;
    };
    const struct {
        const char* name;
        QString token;
        // How the old token goes: refused by the service, or replaced by a login as someone else.
        bool refused;
        // The product then shown: the one chosen, or the new account's first.
        QByteArray app;
    } cases[] = {
        {"a new login after a refusal", u"tok-again"_s, true, "pad"},
        {"a login as someone else", u"tok-other"_s, false, "velk"},
    };
    int account = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString old = u"tok-before-%1"_s.arg(++account);
        signInAndLoad(old);
        preference.setSelectedAppId(test::appId(1));
        // Changing the product starts loads by itself. They have to end under the old token first,
        // so that they do not get mixed up with the refusal or login that follows.
        ASSERT_TRUE(test::waitUntil([&] {
            return loadedFor("/api/cli/changes", old.toUtf8()) && loadedFor("/api/cli/digest", old.toUtf8())
                   && !changes.loading() && !updates.loading();
        }));
        if (c.refused) {
            revoked.insert("Bearer " + old.toUtf8());
            // The board alone is told to refresh, yet Updates must show the same reason.
            board.forceRefresh();
            ASSERT_TRUE(test::waitUntil([&] { return preference.credentialsRefused() && !changes.loading(); }));
            const QString rejected = u"Your Yarrow key was rejected. Run `yarrow login` in your terminal again, or paste a new token in Settings \u2192 Yarrow."_s;
            EXPECT_EQ(board.content(), ChangesBoardPresenter::Content::banner);
            EXPECT_EQ(board.bannerMessage(), rejected);
            EXPECT_EQ(updates.content(), UpdatesModel::Content::error);
            EXPECT_EQ(updates.errorMessage(), rejected);
        }
        // Forgets what Updates went through so far, the refusal included, so the check for
        // noDigest judges just the change to the new login.
        shown.clear();

        // The tool writes the new login; nothing is pressed.
        home.writeLogin(c.token, server.baseUrl().toString());
        preference.recheckTokenSource();
        EXPECT_TRUE(test::waitUntil([&] {
            return board.content() == ChangesBoardPresenter::Content::board
                   && updates.content() == UpdatesModel::Content::digest;
        })) << "board " << int(board.content()) << ", Updates " << int(updates.content());
        EXPECT_TRUE(loadedFor("/api/cli/changes", c.token.toUtf8(), c.app));
        EXPECT_TRUE(loadedFor("/api/cli/digest", c.token.toUtf8(), c.app));
        EXPECT_FALSE(shown.contains(UpdatesModel::Content::noDigest));
        ASSERT_TRUE(preference.selectedApp());
        EXPECT_EQ(preference.selectedApp()->slug.toUtf8(), c.app);
    }
}

// The token still works for the other requests, so the app list comes back and what loads with it
// is refused again. One announcement in all shows that this does not turn into an endless round of
// dropping and loading.
TEST_F(RefusedTokenTest, AServiceThatRefusesOneRequestOnlyHasEverythingDroppedOnce)
{
    signInAndLoad(u"tok-partial"_s);
    // Takes the place of the fixture's route for the digest and refuses whatever the token.
    server.route("GET", "/api/cli/digest", Reply::json(401, "{}"));
    QSignalSpy announced(&preference, &YarrowPreference::credentialsChanged);
    QCoro::waitFor(updates.refresh(true));
    // The apps come again with the same token; the screens that reload with them meet the same 401.
    ASSERT_TRUE(test::waitUntil([&] { return preference.cachedApps().size() == 2 && preference.selectedAppId(); }));
    // A further refusal of the same token: the message is shown, but nothing more is announced and
    // the two apps stay.
    QCoro::waitFor(updates.refresh(true));
    EXPECT_EQ(updates.errorMessage(), u"Your Yarrow key was rejected. Run `yarrow login` in your terminal again, or paste a new token in Settings \u2192 Yarrow."_s);
    EXPECT_EQ(announced.size(), 1);
    EXPECT_EQ(preference.cachedApps().size(), 2);
}

TEST_F(RefusedTokenTest, ARefusalOfCredentialsAlreadyReplacedChangesNothing)
{
    signInAndLoad(u"tok-old"_s);
    // This client was made under the old login and goes on sending the old token after the next
    // one.
    auto late = preference.client();
    ASSERT_TRUE(late);
    signInAndLoad(u"tok-new"_s);
    revoked.insert("Bearer tok-old");
    const auto refused = QCoro::waitFor(late->apps());
    ASSERT_FALSE(refused);
    // Passing the client along with the error ties the refusal to the credentials it was made
    // with. They are no longer the current ones, so the two apps and the unread count must stay.
    preference.noticeFailure(*late, refused.error());
    EXPECT_FALSE(preference.credentialsRefused());
    EXPECT_EQ(preference.cachedApps().size(), 2);
    EXPECT_EQ(notifications.unreadCount(), 1);
}

// Lets a toggled pin meet the 401, once when adding and once when removing. Neither request is a
// load, yet both must empty the account in the same way.
TEST_F(RefusedTokenTest, ARefusedSubscribeOrUnsubscribeIsARefusalOfTheToken)
{
    const QByteArray pin = R"({"id":"6f1b2c3d-0000-4000-8000-000000000001","user_id":"11111111-2222-4333-8444-555555555555",)"
                           R"("entity_type":"change","entity_id":"P1","entity_label":"PR 1","entity_icon":"Pin","position":0})";
    server.route("POST", "/api/cli/pins", Reply::json(401, "{}"));
    // The pin's JSON has the id in small letters and this route has it in capitals, the spelling
    // expected in the request's path.
    server.route("DELETE", "/api/cli/pins/6F1B2C3D-0000-4000-8000-000000000001", Reply::json(401, "{}"));
    const struct {
        const char* name;
        QByteArray pinsBody;
    } cases[] = {
        {"a subscribe", R"({"pins":[]})"},
        {"an unsubscribe", "{\"pins\":[" + pin + "]}"},
    };
    ChangesBoardPresenter board(changes, nullptr, std::chrono::milliseconds(40));
    int account = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before signing in, so the pins loaded below are those of the case.
        server.route("GET", "/api/cli/pins", Reply::json(200, c.pinsBody));
        const QString token = u"tok-bell-%1"_s.arg(++account);
        signInAndLoad(token);
        QCoro::waitFor(pins.load(true));
        // Decides what the toggle does: without P1 in the list it sends a POST, with it a DELETE.
        const bool pinned = pins.isPinned(u"change"_s, u"P1"_s);
        ASSERT_EQ(pinned, c.pinsBody.contains("P1"));
        revoked.insert("Bearer " + token.toUtf8());
        // The product is read from the board while that is still loaded, since the refusal empties
        // it. The call gives nothing to wait on here, so the flag is watched instead.
        pins.toggleSubscription(*changes.loadedProduct(), u"change"_s, u"P1"_s, u"PR 1"_s, u"Pin"_s, std::nullopt);
        ASSERT_TRUE(test::waitUntil([&] { return preference.credentialsRefused(); }));
        EXPECT_FALSE(pins.isPinned(u"change"_s, u"P1"_s)) << "nothing of the refused account comes back";
        // Every screen says why, though none of them made the request.
        const QString rejected = u"Your Yarrow key was rejected. Run `yarrow login` in your terminal again, or paste a new token in Settings \u2192 Yarrow."_s;
        EXPECT_EQ(board.content(), ChangesBoardPresenter::Content::banner);
        EXPECT_EQ(board.bannerMessage(), rejected);
        EXPECT_EQ(updates.content(), UpdatesModel::Content::error);
        EXPECT_EQ(updates.errorMessage(), rejected);
        EXPECT_EQ(planScreenContent(preference, PlanTab::specs), PlanScreenContent::keyRejected);
        EXPECT_EQ(NotificationsDrawerModel::content(notifications), NotificationsDrawerModel::Content::keyRejected);
        EXPECT_EQ(notifications.unreadCount(), 0);
    }
}

// Goes through three stages of asking for the app list: timed retries after broken connections, a
// retry brought forward by showing a screen, and a 401, after which no retry is planned.
TEST_F(RefusedTokenTest, AFailedAppListIsAskedForAgainEachTimeLaterUntilTheServiceAnswersAndNotAfterARefusal)
{
    home.writeLogin(u"tok-away"_s, server.baseUrl().toString());
    preference.setAppsRetryDelays(std::chrono::milliseconds(20), std::chrono::milliseconds(160));
    // Compared and then lowered at each request: the first four are cut off, and the fifth finds 0
    // and gets the list. After that it is negative, and the list keeps coming until a later step
    // sets the count anew.
    int failures = 4;
    QList<QDateTime> asked;
    server.route("GET", "/api/cli/apps", [&](const FakeYarrowServer::Request&) {
        asked.append(QDateTime::currentDateTimeUtc());
        return failures-- > 0 ? Reply::reset() : Reply::json(200, test::appListBody({u"velk"_s, u"pad"_s}));
    });
    QSignalSpy arrived(&preference, &YarrowPreference::cachedAppsChanged);
    QCoro::waitFor(preference.loadAppsIfNeeded());
    EXPECT_TRUE(preference.cachedApps().isEmpty());
    EXPECT_TRUE(preference.appsRetryPending());
    ASSERT_TRUE(test::waitUntil([&] { return preference.cachedApps().size() == 2; }));
    // One request from the test and four retries make five.
    EXPECT_EQ(asked.size(), 5);
    EXPECT_EQ(preference.selectedAppId(), test::appId(0));
    EXPECT_FALSE(preference.appsRetryPending());
    // Each wait twice the one before, up to the longest: 20, 40, 80, 160 ms (a timer may fire a little early).
    for (qsizetype i = 2; i < asked.size(); ++i)
        EXPECT_GE(asked[i - 1].msecsTo(asked[i]), (20 << std::min<qsizetype>(i - 1, 3)) * 9 / 10) << i;

    // Showing a screen asks at once, without waiting out the back-off.
    signInAndLoad(u"tok-shown"_s);
    // With an hour between tries, a request seen later in this stage cannot come from the timer,
    // so it has to come from noticeShown.
    preference.setAppsRetryDelays(std::chrono::hours(1), std::chrono::hours(1));
    // So large that the failures do not run out during this stage, however often the list is asked
    // for.
    failures = std::numeric_limits<int>::max();
    home.writeLogin(u"tok-shown-2"_s, server.baseUrl().toString());
    // The test does not call recheckTokenSource here and leaves it to noticeShown to find the new
    // login.
    preference.noticeShown();
    ASSERT_TRUE(test::waitUntil([&] { return preference.appsRetryPending(); }));
    failures = 0;
    const qsizetype before = asked.size();
    preference.noticeShown();
    ASSERT_TRUE(test::waitUntil([&] { return preference.cachedApps().size() == 2; }));
    EXPECT_GT(asked.size(), before);

    // A refused app list waits for other credentials: nothing is asked again by itself.
    server.route("GET", "/api/cli/apps", Reply::json(401, "{}"));
    home.writeLogin(u"tok-refused"_s, server.baseUrl().toString());
    preference.noticeShown();
    ASSERT_TRUE(test::waitUntil([&] { return preference.credentialsRefused(); }));
    EXPECT_FALSE(preference.appsRetryPending());
    preference.noticeShown();
    // Gives a retry set off by the last call a chance to show itself before the flag is read
    // again.
    QCoreApplication::processEvents();
    EXPECT_FALSE(preference.appsRetryPending());
    EXPECT_EQ(planScreenContent(preference, PlanTab::specs), PlanScreenContent::keyRejected);
}

} // namespace
} // namespace velk
