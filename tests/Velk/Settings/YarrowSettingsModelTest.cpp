/*
 * Checks the model behind the Yarrow pane without showing any widget, against a login file, a
 * keyring and a fake HTTP service. Two credentials compete: the login file's token wins, and the
 * token pasted into the keyring counts only when there is no login. The tests change one or the
 * other and follow the effect through the shared preference to the model, the notifications store
 * and the windows. A changed login file is not noticed by itself, so a re-check, a load or the
 * login watcher has to read it. Connection tests and token saves end later than the call that
 * starts them, so the helpers wait for them.
 */
#include "../Yarrow/YarrowNotificationFixtures.h"
#include "../Yarrow/YarrowTestHome.h"

#include "../Detection/KeyringItem.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Sessions/SessionStore.h>
#include <Velk/Settings/YarrowSettingsModel.h>
#include <Velk/Windows/WindowSessionModel.h>
#include <Velk/Windows/WindowStore.h>
#include <Velk/Yarrow/Connection/YarrowLoginWatcher.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Notifications/NotificationsStore.h>
#include <Velk/Yarrow/Plan/ProductSwitcherModel.h>

#include <support/FakeYarrowServer.h>
#include <support/KeyringDaemon.h>
#include <support/RefusedPort.h>
#include <support/WaitUntil.h>

#include <QCoro/QCoroTask>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using yarrow::test::FakeYarrowServer;
using Reply = FakeYarrowServer::Reply;
using Tone = YarrowSettingsModel::Tone;

// The Yarrow pane's model over a real keyring on a private session bus and a fake service.
class YarrowSettingsModelTest : public ::testing::Test {
protected:
    // One daemon serves all the tests of a suite, so a token saved by one test is still there for
    // the next until SetUp removes it.
    static void SetUpTestSuite() { keyring = std::make_unique<test::KeyringDaemon>(); }
    static void TearDownTestSuite() { keyring.reset(); }

    void SetUp() override
    {
        // If this fails, the test body does not run, so a missing keyring shows up here and not as
        // a string of odd failures.
        ASSERT_TRUE(keyring->isReady());
        keychain.remove(Keychain::Account::yarrow);
        // Each test starts with a login whose address is the fake server's. The fixture's members
        // already exist by now, so the file is written after the preference and the model were
        // built.
        home.writeLogin(u"tok-cli"_s, server.baseUrl().toString());
    }

    // Routes the given answer for the app list, then runs one connection test to its end. The
    // route stays in place after the call, until another replaces it.
    void runTest(const QByteArray& appsReply, int status = 200)
    {
        server.route("GET", "/api/cli/apps", Reply::json(status, appsReply));
        model.testConnection();
        // The model must be busy as soon as the call returns. Otherwise the wait below could
        // succeed before the test had even begun.
        ASSERT_TRUE(model.testing());
        ASSERT_TRUE(test::waitUntil([&] { return !model.testing(); }));
    }

    // Gives the token as leaving the field does, and waits for the keyring's answer.
    void saveToken(const QString& text)
    {
        model.saveToken(text);
        EXPECT_TRUE(test::waitUntil([&] { return !model.savingToken(); }));
    }

    // Static because the suite's set-up and tear-down have no fixture object to work on. It is
    // filled and emptied once for each suite, so a derived suite gets a daemon of its own.
    static inline std::unique_ptr<test::KeyringDaemon> keyring;
    test::YarrowTestHome home;
    FakeYarrowServer server;
    Keychain keychain;
    // Needs the server's address, so the server is declared above it, and the model below it is
    // built on this preference. The address and the prefix return in the expected texts: the
    // footer is built from the address and the placeholder starts with yrw_.
    YarrowPreference preference{keychain, YarrowDeployment{server.baseUrl().toString(), {}, u"yrw_"_s}};
    SessionStore sessions;
    WindowStore windows;
    YarrowSettingsModel model{preference, windows};
};

TEST_F(YarrowSettingsModelTest, ASuccessfulTestCountsTheAppsAndRepairsTheSelection)
{
    EXPECT_EQ(model.testStatus(), (YarrowSettingsModel::TestStatus{Tone::faint, u"Not tested"_s}));
    // The cases cover the singular, the plural and zero, and show that the picker appears only
    // when there is a choice between apps.
    const struct {
        const char* name;
        QStringList slugs;
        QString text;
        bool picker;
    } cases[] = {
        {"one app", {u"velk"_s}, u"Reachable — 1 app"_s, false},
        {"no apps", {}, u"Reachable — 0 apps"_s, false},
        {"two apps", {u"velk"_s, u"pad"_s}, u"Reachable — 2 apps"_s, true},
    };
    // The cases run in order on one model: the first selects app 0, the empty list drops that
    // selection, and the two apps select app 0 again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        runTest(test::appListBody(c.slugs));
        EXPECT_EQ(model.testStatus(), (YarrowSettingsModel::TestStatus{Tone::green, c.text}));
        EXPECT_EQ(model.lastTestError(), std::nullopt);
        EXPECT_EQ(model.showsAppPicker(), c.picker);
        EXPECT_EQ(model.selectedAppId(), c.slugs.isEmpty() ? std::nullopt : std::optional(test::appId(0)));
        // The login file's token is the one sent, as the keyring holds none here.
        EXPECT_EQ(server.requests().last().header("Authorization"), "Bearer tok-cli");
    }
    // The rows are those of the last case, the one with two apps.
    EXPECT_EQ(model.appRows(), (QList<YarrowSettingsModel::AppRow>{{u"VELK"_s, test::appId(0)}, {u"PAD"_s, test::appId(1)}}));
    // A choice made in the pane must reach the preference, which is what the other screens read.
    model.chooseApp(test::appId(1));
    EXPECT_EQ(preference.selectedAppId(), test::appId(1));
}

TEST_F(YarrowSettingsModelTest, AFailedTestSaysWhyAndWinsOverAnEarlierSuccess)
{
    // A success comes first, so there is an app count and a cached app that the failures below
    // could wrongly wipe.
    runTest(test::appListBody({u"velk"_s}));
    const struct {
        const char* name;
        int status;
        QByteArray body;
        QString error;
    } cases[] = {
        {"500 with the service's message", 500, R"({"error":{"code":"boom","message":"Database down"}})",
         u"HTTP 500: Database down"_s},
        {"an answer that does not decode", 200, R"({"apps":"no"})",
         u"This response uses a format Velk doesn't recognize yet \u2014 please update Velk."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        runTest(c.body, c.status);
        EXPECT_EQ(model.lastTestError(), c.error);
        EXPECT_EQ(model.testStatus(), (YarrowSettingsModel::TestStatus{Tone::red, u"Not reachable"_s}));
        EXPECT_EQ(model.lastTestAppCount(), 1) << "kept, but the error shows";
        EXPECT_EQ(preference.cachedApps().size(), 1) << "a failure changes nothing in the preference";
    }
    // Unlike the two failures above, a 401 means that the token itself is refused, so the count
    // and the cached apps are dropped and not kept.
    runTest("{}", 401);
    EXPECT_EQ(model.lastTestError(), u"Your Yarrow key was rejected. Run `yarrow login` in your terminal again, or paste a new token in Settings \u2192 Yarrow."_s);
    EXPECT_EQ(model.testStatus(), (YarrowSettingsModel::TestStatus{Tone::red, u"Not reachable"_s}));
    EXPECT_EQ(model.lastTestAppCount(), std::nullopt) << "the refused token's apps go with it";
    EXPECT_TRUE(preference.cachedApps().isEmpty());
}

TEST_F(YarrowSettingsModelTest, ARefusedConnectionNamesTheHostTheLoginFileGave)
{
    const test::RefusedPort refused;
    // The file's address differs from the deployment's, so the host named in the error shows which
    // of the two was used.
    home.writeLogin(u"tok-cli"_s, u"http://localhost:%1/svc"_s.arg(refused.port()));
    // The login file has been rewritten, so the model is made to read it again before the test.
    model.recheckCLI();
    // The empty answer is routed on the fake server, which this login no longer points to, so it
    // plays no part.
    runTest({});
    // Only the start and the end are compared, because the reason between the brackets is the
    // network layer's own wording. A missing error becomes an empty string and fails both checks.
    const QString error = model.lastTestError().value_or(QString());
    EXPECT_TRUE(error.startsWith(u"Couldn't reach localhost ("_s)) << error.toStdString();
    EXPECT_TRUE(error.endsWith(u")."_s)) << error.toStdString();
}

TEST_F(YarrowSettingsModelTest, ATestThatOutlivesItsAccountShowsNothingAndLeavesTheNewAccountsProducts)
{
    // The old account's list is slow; another account logs in with the command-line tool meanwhile.
    server.route("GET", "/api/cli/apps", [](const FakeYarrowServer::Request& request) {
        // The old token's request is left hanging until the test answers it by hand further down,
        // while any other token gets its list at once.
        if (request.header("Authorization") == "Bearer tok-cli")
            return Reply::stall();
        return Reply::json(200, R"({"apps":[{"id":"0f8fad5b-d9cb-469f-a165-708677289577","slug":"new-shop","name":"New Shop"}]})");
    });
    server.route("GET", "/api/cli/notifications", Reply::json(200, test::notificationListJson({}, 0)));
    // The watcher notices the rewritten login file on its own; nothing in this test asks for a
    // re-check.
    YarrowLoginWatcher watcher(preference, nullptr, std::chrono::milliseconds(50));
    model.testConnection();
    ASSERT_TRUE(model.testing());
    // The old request has to reach the server before the login changes, or it might go out with
    // the new token and there would be no late answer to test.
    ASSERT_TRUE(test::waitUntil([&] { return server.requests("GET", "/api/cli/apps").size() == 1; }));

    home.writeLogin(u"tok-new"_s, server.baseUrl().toString());
    // By now the new account's list has been loaded, so the late answer arrives when there is
    // something for it to overwrite.
    ASSERT_TRUE(test::waitUntil([&] { return preference.selectedApp() && preference.selectedApp()->slug == u"new-shop"_s; }));
    // The first request is the stalled one. Its two apps differ in number and name from the new
    // account's single app, so if they were taken over the checks below would show it.
    server.http().respond(server.requests("GET", "/api/cli/apps").first().index,
                          Reply::json(200, test::appListBody({u"web-shop"_s, u"outlet"_s})));
    // The test must still end although its answer is discarded; otherwise the pane would stay
    // busy.
    ASSERT_TRUE(test::waitUntil([&] { return !model.testing(); }));

    EXPECT_EQ(model.testStatus(), (YarrowSettingsModel::TestStatus{Tone::faint, u"Not tested"_s}))
        << "the answer was about an account no longer in force";
    EXPECT_EQ(model.lastTestError(), std::nullopt);
    ASSERT_EQ(preference.cachedApps().size(), 1);
    EXPECT_EQ(preference.cachedApps().first().slug, u"new-shop"_s);
    EXPECT_EQ(preference.selectedApp()->slug, u"new-shop"_s);
    // Every screen asks the new token about the new account's own product.
    NotificationsStore notifications(preference);
    // Runs the event loop until the load is finished, so the request can be examined straight
    // afterwards.
    QCoro::waitFor(notifications.load(true));
    const auto asked = server.requests("GET", "/api/cli/notifications");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().queryItems().value(0), std::pair(u"app"_s, u"new-shop"_s));
    EXPECT_EQ(asked.first().header("Authorization"), "Bearer tok-new");
}

TEST_F(YarrowSettingsModelTest, ReCheckFollowsALogoutWithoutARestart)
{
    // Both credentials are now present, and the rows that follow show the login winning while the
    // pasted token waits unused.
    keychain.save(u"yrw_pasted"_s, Keychain::Account::yarrow);
    model.shown();
    EXPECT_EQ(model.statusRow(), (YarrowSettingsModel::StatusRow{Tone::green, u"Connected via Yarrow CLI"_s,
                                                                  server.baseUrl().toString(), true}));
    EXPECT_EQ(model.tokenHeader(), u"Personal access token (not used)"_s);
    EXPECT_FALSE(model.tokenFieldEnabled());
    EXPECT_EQ(model.tokenFooter(),
              u"Velk is using your Yarrow CLI login. Run `yarrow logout` to fall back to a pasted token. Tokens are stored in your keyring."_s);

    home.removeLogin();
    EXPECT_EQ(model.statusRow().title, u"Connected via Yarrow CLI"_s) << "read again only on request";
    // Watching starts after the logout, so the single signal counted below comes from the
    // re-check.
    QSignalSpy everyView(&preference, &YarrowPreference::tokenSourceChanged);
    model.recheckCLI();
    EXPECT_EQ(everyView.count(), 1) << "the windows' Yarrow controls read the login file again too";
    EXPECT_EQ(model.statusRow(),
              (YarrowSettingsModel::StatusRow{Tone::secondary, u"Using a pasted personal access token"_s, std::nullopt, false}));
    EXPECT_EQ(model.tokenHeader(), u"Personal access token"_s);
    EXPECT_TRUE(model.tokenFieldEnabled());
    EXPECT_EQ(model.tokenPlaceholder(), u"yrw_…"_s);
    EXPECT_EQ(model.tokenFooter(), u"Mint a token at "_s + server.baseUrl().adjusted(QUrl::RemovePath).toString()
                                       + u"/settings/personal-access-tokens — or run `yarrow login` in your terminal to skip this. Stored in your keyring."_s);

    // Saving an empty text clears the pasted token. With the login gone too, no credential is left
    // and there is nothing to test with.
    saveToken(u""_s);
    EXPECT_EQ(model.statusRow(),
              (YarrowSettingsModel::StatusRow{Tone::faint, u"Not connected"_s,
                                              u"Run `yarrow login` in your terminal — or paste a token below."_s, false}));
    EXPECT_FALSE(model.testEnabled());
}

TEST_F(YarrowSettingsModelTest, TypingATokenStoresItTrimmedAndDropsTheApps)
{
    // Without a login the pasted token is the one in force, so a new one must also drop the apps
    // loaded before it.
    home.removeLogin();
    preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}, {test::appId(1), u"pad"_s, u"Pad"_s}});
    // The second app is chosen, so both the list and a deliberate choice are there to be dropped.
    preference.setSelectedAppId(test::appId(1));
    ASSERT_TRUE(model.showsAppPicker());
    // The blank in front and the line break behind are cut, so the keyring holds yrw_typed alone.
    saveToken(u" yrw_typed\n"_s);
    EXPECT_EQ(test::keyringItem(Keychain::Account::yarrow), u"yrw_typed"_s);
    EXPECT_FALSE(model.showsAppPicker());
    EXPECT_EQ(preference.selectedAppId(), std::nullopt);
    EXPECT_EQ(model.tokenSource(), YarrowTokenSource::pastedToken());
}

// Each account of the fake service has apps and notifications of its own, told apart by the token.
struct Account {
    QByteArray token;
    QStringList apps;
    // Differs for each account, so a count left over from another account cannot pass for the
    // right one.
    int unread;
};

TEST_F(YarrowSettingsModelTest, EveryChangeOfCredentialsReloadsTheAppsAndDropsWhatTheOldOnesLoaded)
{
    // Entries 0 and 2 are logins and 1 and 3 are pasted tokens. The logins have two apps and the
    // pasted tokens one, so each switch between the two kinds also changes whether the product
    // switcher shows.
    const QList<Account> accounts{{"tok-cli", {u"velk"_s, u"pad"_s}, 1}, {"yrw_pasted", {u"solo"_s}, 2},
                                  {"tok-cli-2", {u"third"_s, u"fourth"_s}, 3}, {"yrw_other", {u"other"_s}, 4}};
    // Finds the account by the token in the request and lets the given function write that
    // account's body. A token of no account gets a 401, as from a service that does not know it.
    const auto answer = [&](const FakeYarrowServer::Request& request, auto body) {
        for (const Account& account : accounts)
            if (request.header("Authorization") == "Bearer " + account.token)
                return Reply::json(200, body(account));
        return Reply::json(401, "{}");
    };
    server.route("GET", "/api/cli/apps", [&](const FakeYarrowServer::Request& request) {
        return answer(request, [](const Account& account) { return test::appListBody(account.apps); });
    });
    server.route("GET", "/api/cli/notifications", [&](const FakeYarrowServer::Request& request) {
        return answer(request, [](const Account& account) {
            return test::notificationListJson({test::notificationJson(account.unread, u"2026-03-04T11:00:00Z"_s)},
                                              account.unread);
        });
    });
    // Made before any change of credentials, so it has the old account's notifications loaded and
    // must drop them itself.
    NotificationsStore store(preference);
    QSignalSpy credentialChanges(&preference, &YarrowPreference::credentialsChanged);
    QSignalSpy sourceChanges(&preference, &YarrowPreference::tokenSourceChanged);
    // The pasted token is put in place while the login is still in force, ready for the first
    // logout to fall back on.
    keychain.save(u"yrw_pasted"_s, Keychain::Account::yarrow);
    model.shown();

    // Everything loaded for the account whose token the keyring or the login file now holds.
    const auto loadedFor = [&](const Account& account) {
        // Forces a fresh load of the notifications and a connection test, then compares the
        // results with the account. The size is compared before the first app is read, so an empty
        // list gives false and is never indexed.
        QCoro::waitFor(store.load(true));
        model.testConnection();
        return test::waitUntil([&] { return !model.testing(); })
               && preference.cachedApps().size() == account.apps.size()
               && preference.cachedApps().first().slug == account.apps.first()
               && productSwitcher::shouldShow(preference) == (account.apps.size() > 1)
               && store.unreadCount() == account.unread && model.lastTestAppCount() == account.apps.size();
    };
    QCoro::waitFor(preference.loadAppsIfNeeded());
    ASSERT_TRUE(loadedFor(accounts[0]));

    // The cases build on one another: each starts from the credentials the one before left behind,
    // so their order cannot be changed. An empty last field means that no credential is left.
    const struct {
        const char* name;
        std::function<void()> change;
        std::optional<Account> now;
    } cases[] = {
        {"a logout with the command-line tool, noticed by the notifications' next poll",
         [&] {
             // Nothing is told about the logout. The store's own load finds the file gone and
             // falls back to the pasted token.
             home.removeLogin();
             QCoro::waitFor(store.load(true));
         },
         accounts[1]},
        {"a login with the command-line tool, noticed by Re-check CLI",
         [&] {
             home.writeLogin(u"tok-cli-2"_s, server.baseUrl().toString());
             model.recheckCLI();
         },
         accounts[2]},
        {"a logout noticed by the next load, then a pasted token",
         [&] {
             home.removeLogin();
             // Asked for its effect and not for its answer: reading the source is what lets the
             // preference notice that the login file is gone.
             [[maybe_unused]] auto refresh = preference.currentTokenSource();
             saveToken(u"yrw_other"_s);
         },
         accounts[3]},
        {"the pasted token cleared", [&] { saveToken(u""_s); }, std::nullopt},
        {"a token pasted again", [&] { saveToken(u"yrw_pasted"_s); }, accounts[1]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both spies keep counting through all the cases, so the numbers from before the change
        // show which signals are this case's own.
        const qsizetype announced = credentialChanges.size();
        const qsizetype redrawn = sourceChanges.size();
        c.change();
        // The credentials signal and the dropping of old data must have happened by the time the
        // change returns. The signal for the controls and the new apps may come later and are
        // waited for.
        EXPECT_GT(credentialChanges.size(), announced);
        EXPECT_TRUE(store.notifications().isEmpty()) << "the bell and the drawer drop the old ones";
        EXPECT_EQ(store.unreadCount(), 0);
        EXPECT_EQ(model.lastTestAppCount(), std::nullopt) << "the pane no longer says how many apps the old one had";
        EXPECT_TRUE(test::waitUntil([&] { return sourceChanges.size() > redrawn; })) << "the windows' Yarrow controls follow";
        if (c.now) {
            // Checked before loadedFor, which loads the apps itself and would hide a reload that
            // never came by itself.
            EXPECT_TRUE(test::waitUntil([&] { return preference.cachedApps().size() == c.now->apps.size(); }))
                << "the apps come again";
            EXPECT_TRUE(loadedFor(*c.now));
        } else {
            EXPECT_TRUE(preference.cachedApps().isEmpty());
        }
    }
    // The last case leaves yrw_pasted in force, whose account has a single app, so there is
    // nothing to switch between.
    EXPECT_EQ(model.statusRow().title, u"Using a pasted personal access token"_s);
    EXPECT_EQ(productSwitcher::shouldShow(preference), false);
}

// A suite of its own, so the keyring it locks is a fresh one that no other test uses afterwards.
class LockedKeyringYarrowSettingsTest : public YarrowSettingsModelTest {};

TEST_F(LockedKeyringYarrowSettingsTest, ATokenALockedKeyringRefusesIsReportedAndChangesNothing)
{
    // SetUp has emptied the keyring, so without the login there is no credential at all and the
    // source must still be none after the refused save.
    home.removeLogin();
    model.recheckCLI();
    preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}});
    QSignalSpy sourceChanges(&preference, &YarrowPreference::tokenSourceChanged);
    // Locked only once everything else is in place, so the save below is the step that meets the
    // locked keyring.
    ASSERT_TRUE(keyring->lockDefaultCollection());
    saveToken(u"yrw_refused"_s);
    ASSERT_TRUE(model.tokenSaveError().has_value());
    // Only the start is compared, since what follows may carry the keyring's own wording.
    EXPECT_TRUE(model.tokenSaveError()->startsWith(u"Couldn't save to the keyring"_s)) << model.tokenSaveError()->toStdString();
    // A refused save must not be announced, as the token in force has not changed.
    EXPECT_EQ(sourceChanges.count(), 0);
    EXPECT_EQ(preference.cachedApps().size(), 1) << "the apps of the token in use stay";
    EXPECT_EQ(model.tokenSource(), YarrowTokenSource::none());

    // A login with the command-line tool takes the field out of use, and the keyring's word with it.
    home.writeLogin(u"tok-cli"_s, server.baseUrl().toString());
    // The error belongs to the pasted token's field. Once the login is in force that field is
    // disabled, so the message has to go as well.
    model.recheckCLI();
    EXPECT_FALSE(model.tokenFieldEnabled());
    EXPECT_EQ(model.tokenSaveError(), std::nullopt);
}

TEST_F(YarrowSettingsModelTest, TurningYarrowOffMovesItsScreensToTriage)
{
    WindowSessionModel changes(WindowID::make(), sessions, windows);
    WindowSessionModel plan(WindowID::make(), sessions, windows);
    WindowSessionModel other(WindowID::make(), sessions, windows);
    // The settings model knows the windows only through this store, so a window that is not
    // registered would keep its screen.
    for (WindowSessionModel* window : {&changes, &plan, &other})
        windows.registerModel(*window);
    changes.setViewMode(ViewMode::changes());
    plan.setViewMode(ViewMode::plan());
    other.setViewMode(ViewMode::terminal(QUuid::createUuid()));
    // The terminal's id is random, so the mode is kept here to compare with after the switch.
    const ViewMode elsewhere = other.viewMode();

    model.shown();
    // Only the two windows on Yarrow screens may move to triage. The one showing a terminal must
    // stay where it is.
    model.setEnabled(false);
    EXPECT_EQ(changes.viewMode(), ViewMode::triage());
    EXPECT_EQ(plan.viewMode(), ViewMode::triage());
    EXPECT_EQ(other.viewMode(), elsewhere);
    EXPECT_FALSE(preference.enabled());
    // The window models are locals and die before the fixture's store, so they are taken out first
    // and the store is not left with entries for destroyed objects.
    for (WindowSessionModel* window : {&changes, &plan, &other})
        windows.removeModel(window->id());
}

} // namespace
} // namespace velk
