/*
 * Tests ChangesModel against a fake server, from loading the board to filtering it. refresh() has
 * to find credentials and an app before it asks for pull requests and view settings; its outcome
 * is read from envelope(), viewSettings() and loadError(). Syncing and re-tagging run on their own
 * after the call and lead to a toast, reloads or an error, so those tests wait on conditions.
 * Saving and resetting settings are tied to the product they were made for. The last tests cover
 * the local work on a loaded board: buckets, filters and contributors.
 */
#include "ChangesTestBoard.h"

#include <support/RefusedPort.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk {
namespace {

using yarrow::ChangesColumnKey;
using LoadError = ChangesModel::LoadError;
using Reply = test::ChangesTestBoard::Reply;
using PR = test::ChangesTestBoard::PR;

class ChangesModelTest : public ::testing::Test, public test::ChangesTestBoard {
protected:
    // Gives each test a working board with one pull request and two columns. A test that needs
    // other answers replaces the route before it refreshes.
    void SetUp() override
    {
        serve({PR{.number = 1, .author = u"alice"_s}});
        serveSettings({u"new"_s, u"open"_s});
    }
};

TEST_F(ChangesModelTest, AnUnforcedRefreshLoadsOnlyOnceTheBoardIsThirtySecondsOld)
{
    refresh(false);
    ASSERT_TRUE(model->envelope());
    EXPECT_EQ(model->lastFetchedAt(), clock);
    EXPECT_EQ(changesRequests(), 1);

    struct Case {
        std::chrono::seconds after;
        bool force;
        bool loads;
    };
    // Each offset counts from the latest load, because a case that loads also moves
    // lastFetchedAt(). The limit is inclusive: 29 s does not load, 30 s does. A clock set back by
    // a minute makes the age negative and must not load either, while force loads at an age of 0.
    for (const Case& c : {Case{29s, false, false}, Case{-60s, false, false}, Case{0s, true, true}, Case{30s, false, true}}) {
        const qsizetype before = changesRequests();
        clock = model->lastFetchedAt()->addSecs(c.after.count());
        refresh(c.force);
        EXPECT_EQ(changesRequests() - before, c.loads ? 1 : 0) << c.after.count() << "s, force " << c.force;
    }
}

TEST_F(ChangesModelTest, AfterAFailedFirstLoadAnUnforcedRefreshLoadsAtOnce)
{
    server.route("GET", "/api/cli/changes", Reply::json(500, R"({"error":{"code":"x","message":"down"}})"));
    refresh(false);
    EXPECT_EQ(model->loadError(), LoadError::http(500, u"down"_s));
    serve({PR{.number = 1}});
    // The clock has not moved since the failure. A failed load must therefore not count as a
    // fetch, or the user would wait thirty seconds for the next attempt.
    refresh(false);
    EXPECT_EQ(changesRequests(), 2);
    EXPECT_TRUE(model->envelope());
    EXPECT_EQ(model->loadError(), std::nullopt) << "a successful load clears the error";
}

TEST_F(ChangesModelTest, WithoutCredentialsNothingIsAskedAndNothingChanges)
{
    home.removeLogin();
    refresh(true);
    // A missing login is a quiet state: no request leaves, no error is set and loading does not
    // stay on.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(model->loading());
    EXPECT_EQ(model->loadError(), std::nullopt);
}

TEST_F(ChangesModelTest, LoadFailuresMapToTheBoardsErrors)
{
    const test::RefusedPort refused;
    const QString refusedBase = refused.url() + u"/svc"_s;

    struct Case {
        const char* name;
        Reply reply;
        LoadError::Kind kind;
        qint64 status;
    };
    // A load treats 402 as a plain http error, here with status 0, whereas the re-tag test below
    // expects the same answer to become insufficientAICredits. An unreadable body under status 200
    // is a decode error and not a success.
    const QList<Case> cases{
        {"402", Reply::json(402, R"({"error":{"code":"insufficient_ai_credits","message":"out"}})"), LoadError::Kind::http, 0},
        {"500", Reply::json(500, R"({"error":{"code":"boom","message":"Internal"}})"), LoadError::Kind::http, 500},
        {"bad JSON", Reply::json(200, "{\"pull_requests\": [ oops"), LoadError::Kind::decode, 0},
        // Last, as the refused token takes its products with it.
        {"401", Reply::json(401, R"({"error":{"code":"unauthorized","message":"no"}})"), LoadError::Kind::unauthorized, 0},
    };
    for (const Case& c : cases) {
        server.route("GET", "/api/cli/changes", c.reply);
        refresh(true);
        ASSERT_TRUE(model->loadError()) << c.name;
        EXPECT_EQ(model->loadError()->kind, c.kind) << c.name;
        EXPECT_EQ(model->loadError()->status, c.status) << c.name;
        EXPECT_FALSE(model->loading()) << c.name;
        if (c.kind == LoadError::Kind::decode) {
            EXPECT_EQ(model->loadError()->message, u""_s) << "a decode error drops its text";
        }
    }

    // Connections to this port are refused, so there is no HTTP answer at all. The new login also
    // replaces the token that the 401 case used up, without which the model would not get as far
    // as connecting.
    home.writeLogin(u"tok-changes"_s, refusedBase);
    refresh(true);
    ASSERT_TRUE(model->loadError());
    EXPECT_EQ(model->loadError()->kind, LoadError::Kind::transport);
    EXPECT_EQ(model->loadError()->host, u"127.0.0.1"_s) << "the host the failing client used";
    EXPECT_FALSE(model->loadError()->message.isEmpty());
}

TEST_F(ChangesModelTest, AnEmptyAppListLeavesNoAppSelected)
{
    // An empty cache makes the model ask for the app list. As that is empty too, it stops with
    // noAppSelected before any request for pull requests.
    preference.setCachedApps({});
    server.route("GET", "/api/cli/apps", Reply::json(200, R"({"apps":[]})"));
    refresh(true);
    EXPECT_EQ(preference.selectedAppId(), std::nullopt);
    EXPECT_EQ(model->loadError(), LoadError::of(LoadError::Kind::noAppSelected));
    EXPECT_EQ(changesRequests(), 0);
}

TEST_F(ChangesModelTest, ASelectionMissingFromTheCachedAppsIsNotRepaired)
{
    // The cache holds apps, but not this one. The model reports the error without fetching the
    // list or picking another app, so the user's selection survives.
    preference.setSelectedAppId(test::appId(7));
    refresh(true);
    EXPECT_EQ(model->loadError(), LoadError::of(LoadError::Kind::noAppSelected));
    EXPECT_TRUE(server.requests("GET", "/api/cli/apps").isEmpty());
    EXPECT_EQ(preference.selectedAppId(), test::appId(7));
}

TEST_F(ChangesModelTest, AnEmptyAppCacheIsFilledAndTheFirstAppSelected)
{
    preference.setCachedApps({});
    // Both the cache and the selection are empty here, the combination in which the model may
    // choose an app itself. The request below then carries the slug of that first app.
    preference.setSelectedAppId(std::nullopt);
    server.route("GET", "/api/cli/apps", Reply::json(200, test::appListBody({u"velk"_s, u"other"_s})));
    refresh(true);
    EXPECT_EQ(preference.selectedAppId(), test::appId(0));
    ASSERT_TRUE(model->envelope());
    EXPECT_EQ(server.requests("GET", "/api/cli/changes").first().queryItems(),
              (QList<std::pair<QString, QString>>{{u"app"_s, u"velk"_s}}));
}

TEST_F(ChangesModelTest, AFailingViewSettingsRequestKeepsTheOldSettings)
{
    refresh(true);
    const auto loaded = model->viewSettings();
    ASSERT_TRUE(loaded);
    server.route("GET", "/api/cli/changes/view-settings", Reply::json(500, R"({"error":{"code":"x","message":"y"}})"));
    serve({PR{.number = 1}, PR{.number = 2}});
    refresh(true);
    EXPECT_EQ(model->envelope()->pullRequests.size(), 2);
    // The two requests of a refresh succeed or fail apart: the new list is taken with both pull
    // requests, the old settings stay, and no error is shown.
    EXPECT_EQ(model->viewSettings(), loaded);
    EXPECT_EQ(model->loadError(), std::nullopt);
}

TEST_F(ChangesModelTest, ASuccessfulLoadLoadsThePinsAndTakesTheRateLimit)
{
    server.route("GET", "/api/cli/changes",
                 Reply::json(200, yarrow::test::changesListBody({PR{.number = 1}}), {{"X-RateLimit-Remaining", "0"}}));
    refresh(true);
    // The pins may still be on their way when refresh() finishes, so this waits for the request
    // instead of expecting it at once.
    EXPECT_TRUE(test::waitUntil([&] { return !server.requests("GET", "/api/cli/pins").isEmpty(); }));
    ASSERT_TRUE(preference.rateLimit());
}

TEST_F(ChangesModelTest, AForcedRefreshDuringALoadEndsWithTheBoardAndNoError)
{
    int calls = 0;
    // Only the first request stalls; the second is answered at once. This leaves two loads open
    // together, with the newer one finishing first.
    server.route("GET", "/api/cli/changes", [&](const yarrow::test::FakeYarrowServer::Request&) {
        return ++calls == 1 ? Reply::stall() : Reply::json(200, yarrow::test::changesListBody({PR{.number = 9}}));
    });
    auto first = model->refresh(true);
    // The forced refresh may start only when the first request has reached the server, otherwise
    // there would be no load under way to supersede.
    ASSERT_TRUE(test::waitUntil([&] { return calls == 1; }));
    refresh(true);
    EXPECT_TRUE(model->envelope());
    EXPECT_FALSE(model->loading());
    // The superseded load now fails: it must write nothing.
    server.http().respond(firstChangesRequest(),
                          Reply::json(500, R"({"error":{"code":"x","message":"late"}})"));
    // Waits for the old load to run to its end, so the checks below see the state after its late
    // 500 and not before it.
    QCoro::waitFor(first);
    EXPECT_EQ(model->loadError(), std::nullopt);
    EXPECT_FALSE(model->loading());
    EXPECT_EQ(model->envelope()->pullRequests.first().prNumber, 9);
}

TEST_F(ChangesModelTest, ASyncShowsItsToastAndReloadsSixTimes)
{
    refresh(true);
    struct Case {
        int queued;
        QString toast;
    };
    // One queued pull request takes the singular, zero takes the plural. Zero also causes the full
    // six reloads, so the reloads do not depend on the number queued.
    for (const Case& c : {Case{1, u"Syncing 1 PR\u2026"_s}, Case{0, u"Syncing 0 PRs\u2026"_s}}) {
        server.route("POST", "/api/cli/changes/sync",
                     Reply::json(200, u"{\"queued\":%1,\"repositories\":[\"web\"]}"_s.arg(c.queued).toUtf8()));
        const qsizetype before = changesRequests();
        model->syncReviews(u"web"_s);
        // The flag is set before syncReviews() returns, so a button bound to it is disabled
        // without waiting for the network.
        EXPECT_TRUE(model->syncInFlight());
        ASSERT_TRUE(test::waitUntil([&] { return changesRequests() - before == 6 && !model->loading(); }));
        EXPECT_EQ(model->toast(), c.toast);
        EXPECT_FALSE(model->syncInFlight());
        // The condition above is met at the sixth reload; this pause gives a seventh the time to
        // show up.
        QTest::qWait(50);
        EXPECT_EQ(changesRequests() - before, 6) << "the reloads stop after six";
    }
    const auto body = QJsonDocument::fromJson(server.requests("POST", "/api/cli/changes/sync").first().body).object();
    EXPECT_EQ(body, (QJsonObject{{u"repository"_s, u"web"_s}}));
}

TEST_F(ChangesModelTest, SyncFailuresBecomeTheBannerOrAToast)
{
    refresh(true);
    // An error status goes to loadError() and leaves the toast empty. The unreadable 200 further
    // down goes the other way, into a toast that starts with "Sync failed: ".
    server.route("POST", "/api/cli/changes/sync", Reply::json(503, R"({"error":{"code":"x","message":"busy"}})"));
    model->syncReviews(std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return !model->syncInFlight(); }));
    EXPECT_EQ(model->loadError(), LoadError::http(503, u"busy"_s));
    EXPECT_EQ(model->toast(), std::nullopt);

    server.route("POST", "/api/cli/changes/sync", Reply::json(200, "not json"));
    model->syncReviews(std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return !model->syncInFlight(); }));
    EXPECT_TRUE(model->toast() && model->toast()->startsWith(u"Sync failed: "_s)) << model->toast().value_or(QString()).toStdString();
}

TEST_F(ChangesModelTest, ReTagAnswersGiveTheirToastsReloadsAndErrors)
{
    refresh(true);
    struct Case {
        const char* name;
        Reply reply;
        std::optional<QString> toast;
        qsizetype reloads;
        std::optional<LoadError> error;
    };
    // The number of reloads follows the answer: finished results need one, work still in progress
    // gets six, and an answer with neither, or an error, gets none. The 401 has to stay last,
    // since the refused token would keep the refresh at the top of a further round from loading.
    const QList<Case> cases{
        {"results", Reply::json(200, R"({"results":{"updated":2}})"), u"Re-tagged 2 PRs"_s, 1, std::nullopt},
        {"one result", Reply::json(200, R"({"results":{"updated":1}})"), u"Re-tagged 1 PR"_s, 1, std::nullopt},
        {"processing", Reply::json(200, R"({"processing":true})"), u"Re-tagging in progress, check back shortly"_s, 6,
         std::nullopt},
        {"nothing", Reply::json(200, R"({"processing":false})"), std::nullopt, 0, std::nullopt},
        {"credits", Reply::json(402, R"({"error":{"code":"insufficient_ai_credits","message":"out"}})"), std::nullopt, 0,
         LoadError::of(LoadError::Kind::insufficientAICredits)},
        {"401", Reply::json(401, "{}"), std::nullopt, 0, LoadError::of(LoadError::Kind::unauthorized)},
    };
    for (const Case& c : cases) {
        server.route("POST", "/api/cli/changes/retag", c.reply);
        model->setToast(std::nullopt);
        // Clears the error that an earlier case left behind. It comes before the count is taken,
        // so its own request is not mistaken for a reload caused by the re-tag.
        refresh(true);
        const qsizetype before = changesRequests();
        model->retag(u"web"_s);
        EXPECT_TRUE(model->retagInFlight()) << c.name;
        // The flag may drop before the reloads are through, so all three conditions must hold
        // together before the results are compared.
        ASSERT_TRUE(test::waitUntil([&] {
            return !model->retagInFlight() && changesRequests() - before == c.reloads && !model->loading();
        })) << c.name;
        QTest::qWait(30);
        EXPECT_EQ(changesRequests() - before, c.reloads) << c.name;
        EXPECT_EQ(model->toast(), c.toast) << c.name;
        EXPECT_EQ(model->loadError(), c.error) << c.name;
    }
    EXPECT_EQ(server.requests("POST", "/api/cli/changes/retag").first().queryItems(),
              (QList<std::pair<QString, QString>>{{u"app"_s, u"velk"_s}, {u"repo"_s, u"web"_s}}));
}

TEST_F(ChangesModelTest, ASavedSettingShowsAtOnceAndAFailureRestoresIt)
{
    refresh(true);
    const auto loaded = model->viewSettings();
    // The stalled answer holds the save open, which lets the test see the settings as they are
    // shown before the service has agreed.
    server.route("PUT", "/api/cli/changes/view-settings", Reply::stall());
    auto saving = model->saveViewSettings(*model->loadedProduct(), QList<ChangesColumnKey>{ChangesColumnKey::merged},
                                          48, std::nullopt);
    EXPECT_EQ(model->visibleColumns(), QList<ChangesColumnKey>{ChangesColumnKey::merged});
    EXPECT_EQ(model->viewSettings()->effective.newHours, 48);
    // No value was passed for the stale days, so the loaded 5 stays in the shown settings, and the
    // body below leaves the field out instead of sending the 5 back.
    EXPECT_EQ(model->viewSettings()->effective.staleDays, 5);
    EXPECT_EQ(model->viewSettings()->userOverride, model->viewSettings()->effective);
    ASSERT_TRUE(test::waitUntil([&] { return !server.requests("PUT", "/api/cli/changes/view-settings").isEmpty(); }));
    const auto put = server.requests("PUT", "/api/cli/changes/view-settings").first();
    EXPECT_EQ(QJsonDocument::fromJson(put.body).object(),
              (QJsonObject{{u"visible_columns"_s, QJsonArray{u"merged"_s}}, {u"new_hours"_s, 48}}));
    // The failure arrives after the new values were shown. All of the settings must return to the
    // loaded ones, including the user's override, and the failure is told in a toast and not in
    // the board's error.
    server.http().respond(put.index, Reply::json(500, R"({"error":{"code":"x","message":"no"}})"));
    QCoro::waitFor(saving);
    EXPECT_EQ(model->viewSettings(), loaded);
    EXPECT_EQ(model->toast(), u"Couldn't save view settings."_s);
    EXPECT_EQ(model->loadError(), std::nullopt);
}

TEST_F(ChangesModelTest, SavingWithoutSettingsWaitsForTheAnswer)
{
    // A fresh model has not loaded anything, so it has no settings to change early and none to
    // restore. The product comes from the preference for the same reason. After the failure the
    // settings must still be missing, not made up from the 3 and 4 passed in.
    model = makeModel();
    server.route("PUT", "/api/cli/changes/view-settings", Reply::json(500, "{}"));
    const ChangesModel::Product velk = preference.context().target()->product();
    QCoro::waitFor(model->saveViewSettings(velk, QList<ChangesColumnKey>{ChangesColumnKey::open}, 3, 4));
    EXPECT_EQ(model->viewSettings(), std::nullopt);
    EXPECT_EQ(model->toast(), u"Couldn't save view settings."_s);
}

TEST_F(ChangesModelTest, TheSettingsOfOneProductNeverStayOverAnothersBoardNorLandOnIt)
{
    preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}, {test::appId(1), u"ops"_s, u"Ops"_s}});
    serveSettings({u"merged"_s}, 12, 5);
    refresh(true);
    const ChangesModel::Product velk = *model->loadedProduct();
    EXPECT_EQ(velk.app.slug, u"velk"_s);

    preference.setSelectedAppId(test::appId(1));
    // A failed settings request normally keeps the old settings. Here it meets a change of
    // product, where keeping them would show one app's columns over the other's board, so the
    // model falls back to the default columns.
    server.route("GET", "/api/cli/changes/view-settings", Reply::json(500, "{}"));
    refresh(true);
    EXPECT_EQ(model->loadedProduct()->app.slug, u"ops"_s);
    EXPECT_EQ(model->viewSettings(), std::nullopt) << "Velk's settings are not Ops's";
    EXPECT_EQ(model->visibleColumns(), yarrow::ChangesColumns::defaultVisibleColumns());

    server.route("PUT", "/api/cli/changes/view-settings",
                 Reply::json(200, yarrow::test::viewSettingsBody({u"open"_s}, 12, 9)));
    // Saves for the product that was left, as a dialog still open from before could do. The route
    // would answer with success, so only the model's own comparison of products can stop the
    // request.
    QCoro::waitFor(model->saveViewSettings(velk, QList<ChangesColumnKey>{ChangesColumnKey::open}, 12, 9));
    EXPECT_TRUE(server.requests("PUT", "/api/cli/changes/view-settings").isEmpty())
        << "Velk's settings are not written once Velk was left";
    EXPECT_EQ(model->viewSettings(), std::nullopt);

    // Another account's credentials: nothing goes out for the product of the old one.
    home.writeLogin(u"tok-bravo"_s, server.baseUrl().toString());
    QCoro::waitFor(model->saveViewSettings(velk, QList<ChangesColumnKey>{ChangesColumnKey::open}, 12, 9));
    QCoro::waitFor(model->resetViewSettings(velk));
    EXPECT_TRUE(server.requests("PUT", "/api/cli/changes/view-settings").isEmpty());
    // The loaded product goes away with its account, even though no refresh has run since the new
    // login.
    EXPECT_EQ(model->loadedProduct(), std::nullopt);
}

TEST_F(ChangesModelTest, AResetTakesTheServicesSettingsOrKeepsTheOldOnes)
{
    refresh(true);
    const auto loaded = model->viewSettings();
    server.route("PUT", "/api/cli/changes/view-settings", Reply::json(500, "{}"));
    // Unlike a save, a reset has no values to show early, since only the service knows what the
    // settings fall back to. After a failure the loaded ones are simply still there.
    QCoro::waitFor(model->resetViewSettings(*model->loadedProduct()));
    EXPECT_EQ(model->viewSettings(), loaded);
    EXPECT_EQ(model->toast(), u"Couldn't reset view settings."_s);
    EXPECT_EQ(QJsonDocument::fromJson(server.requests("PUT", "/api/cli/changes/view-settings").first().body).object(),
              (QJsonObject{{u"reset"_s, true}}));

    server.route("PUT", "/api/cli/changes/view-settings",
                 Reply::json(200, yarrow::test::viewSettingsBody({u"stale"_s}, 500, 0)));
    // The answer to the reset is applied directly; no other load is needed for the new column to
    // show.
    QCoro::waitFor(model->resetViewSettings(*model->loadedProduct()));
    EXPECT_EQ(model->visibleColumns(), QList<ChangesColumnKey>{ChangesColumnKey::stale});
}

TEST_F(ChangesModelTest, ThresholdsAreClampedWhenBucketing)
{
    // The pull request is 2 hours old: a threshold of 0 puts it in Open, while 3 and 500 keep it
    // in New.
    const QDateTime opened = clock.addSecs(-2 * 3600);
    serve({PR{.number = 1, .openedAt = opened}});
    struct Case {
        int newHours;
        ChangesColumnKey column;
    };
    for (const Case& c : {Case{0, ChangesColumnKey::open}, Case{500, ChangesColumnKey::new_}, Case{3, ChangesColumnKey::new_}}) {
        serveSettings({u"new"_s, u"open"_s}, c.newHours, 5);
        refresh(true);
        const auto buckets = model->buckets(clock);
        EXPECT_EQ(buckets.at(c.column).size(), 1) << c.newHours;
        // There are seven buckets although the settings show only two columns, so a caller can
        // look up a column's key without checking whether it is visible.
        EXPECT_EQ(buckets.size(), 7u);
    }
}

TEST_F(ChangesModelTest, FiltersNarrowTheListInOrder)
{
    const QUuid tagA = QUuid::createUuid();
    const QUuid tagB = QUuid::createUuid();
    // The spellings differ on purpose: "Web" and "web", "closed" and "Closed", "alice" and
    // "Alice". They show which filters ignore case. Number 9 has no author or tag, so it drops out
    // as soon as either of those filters is set.
    serve({PR{.number = 123, .repository = u"Web"_s, .title = u"Fix login"_s, .author = u"alice"_s, .featureTagIDs = {tagA}},
           PR{.number = 7, .repository = u"api"_s, .title = u"Add cache"_s, .status = u"closed"_s, .author = u"bob"_s},
           PR{.number = 8, .repository = u"api"_s, .title = u"Bump"_s, .status = u"Closed"_s, .author = u"Alice"_s,
              .featureTagIDs = {tagB}},
           PR{.number = 9, .repository = u"web"_s, .title = u"Docs"_s}});
    refresh(true);
    const auto numbers = [&] {
        QList<qint64> list;
        for (const auto& pr : model->filteredPullRequests(model->envelope()->pullRequests))
            list.append(pr.prNumber);
        return list;
    };
    EXPECT_EQ(numbers(), (QList<qint64>{123, 8, 9})) << "only exactly \"closed\" is dropped";

    model->setActiveRepo(u"WEB"_s);
    EXPECT_EQ(numbers(), (QList<qint64>{123, 9}));
    model->setActiveRepo(std::nullopt);
    model->setSelectedFeatureIDs({tagA, tagB});
    EXPECT_EQ(numbers(), (QList<qint64>{123, 8})) << "either tag";
    model->setSelectedFeatureIDs({});
    // Logins are compared exactly, unlike repositories: "Alice" finds number 8 but not 123, whose
    // author is "alice".
    model->setSelectedContributor(u"Alice"_s);
    EXPECT_EQ(numbers(), (QList<qint64>{8}));
    model->setSelectedContributor(std::nullopt);

    struct Search {
        QString query;
        QList<qint64> numbers;
    };
    // The query is trimmed and compared without case against title, number and author: "12" is
    // part of 123, and "ALI" finds both spellings of the author. A query of blanks counts as no
    // search and returns the whole list.
    for (const Search& s : {Search{u"  FIX \n"_s, {123}}, Search{u"12"_s, {123}}, Search{u"ALI"_s, {123, 8}},
                            Search{u"   "_s, {123, 8, 9}}}) {
        model->setSearchQuery(s.query);
        EXPECT_EQ(numbers(), s.numbers) << s.query.toStdString();
    }
}

TEST_F(ChangesModelTest, ContributorsCountOpenPullRequestsOfTheActiveRepository)
{
    // Only open pull requests with an author count. Dave has 2 and 3, Carol only 1 because 4 is
    // closed, and 5 has no author, which gives two contributors with the higher count first.
    serve({PR{.number = 1, .repository = u"web"_s, .author = u"carol"_s},
           PR{.number = 2, .repository = u"web"_s, .author = u"dave"_s},
           PR{.number = 3, .repository = u"api"_s, .author = u"dave"_s, .avatarURL = u"https://img/dave.png"_s},
           PR{.number = 4, .repository = u"web"_s, .status = u"closed"_s, .author = u"carol"_s},
           PR{.number = 5, .repository = u"web"_s}});
    refresh(true);
    // This search would empty the list of pull requests. The contributors must not change with it,
    // or the choices would vanish while the user types.
    model->setSearchQuery(u"nothing matches"_s);
    auto contributors = model->contributors();
    ASSERT_EQ(contributors.size(), 2);
    EXPECT_EQ(contributors[0], (ChangesModel::Contributor{u"dave"_s, QUrl(u"https://img/dave.png"_s), 2}))
        << "the avatar of a later pull request fills in";
    EXPECT_EQ(contributors[1].login, u"carol"_s);
    EXPECT_EQ(contributors[1].count, 1);

    // With api active only pull request 3 is left, so Carol disappears instead of staying with a
    // count of 0.
    model->setActiveRepo(u"api"_s);
    contributors = model->contributors();
    ASSERT_EQ(contributors.size(), 1);
    EXPECT_EQ(contributors[0].login, u"dave"_s);
}

} // namespace
} // namespace velk
