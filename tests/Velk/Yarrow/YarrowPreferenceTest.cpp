/*
 * Checks which token the preference connects with, what it forgets when the token changes and how
 * it loads the app list. A test sets up the login file, the keyring item or the stored settings,
 * makes a preference over them and compares its answers, the fake server's request log and what
 * was stored. The keyring daemon serves the whole suite, so the stored token is removed before
 * each test. Saves, keyring answers and app lists arrive later and have to be awaited.
 */
#include "YarrowTestHome.h"

#include "../Detection/KeyringItem.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <VelkYarrow/UuidText.h>

#include <support/FakeYarrowServer.h>
#include <support/KeyringDaemon.h>
#include <support/WaitUntil.h>

#include <QCoro/QCoroTask>
#include <QSettings>
#include <QSignalSpy>

#include <functional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using yarrow::test::FakeYarrowServer;
using Reply = FakeYarrowServer::Reply;

// Saves as the settings pane does and waits for the keyring's answer.
void savePastedToken(YarrowPreference& preference, const QString& text)
{
    // The save reports through its callback, with a failure text or nullopt. Waiting for it here
    // lets callers look at the keyring or the token source straight afterwards.
    bool saved = false;
    preference.savePastedToken(text, [&saved](const std::optional<QString>& failure) {
        EXPECT_EQ(failure, std::nullopt);
        saved = true;
    });
    EXPECT_TRUE(test::waitUntil([&] { return saved; }));
}

// The preference over a real keyring on a private session bus, a temporary home and a fake service.
class YarrowPreferenceTest : public ::testing::Test {
protected:
    // Static, because the framework runs the suite's set-up and tear-down without a test object.
    static void SetUpTestSuite() { keyring = std::make_unique<test::KeyringDaemon>(); }
    static void TearDownTestSuite() { keyring.reset(); }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a daemon that didn't start
        // is reported as just that.
        ASSERT_TRUE(keyring->isReady());
        keychain.remove(Keychain::Account::yarrow);
    }

    // Points at the fake server, whose address is also the one expected below for a login without
    // a usable api_base.
    YarrowDeployment deployment() const { return YarrowDeployment{server.baseUrl().toString(), {}, u"yrw_"_s}; }
    QString apiBase() const { return server.baseUrl().toString(); }

    static inline std::unique_ptr<test::KeyringDaemon> keyring;
    test::YarrowTestHome home;
    FakeYarrowServer server;
    Keychain keychain;
};

TEST_F(YarrowPreferenceTest, TheLoginFileComesFirstThenThePastedTokenThenNothing)
{
    // Differs from the fake server's address, so the client's base URL tells which of the two was
    // taken. Nothing is sent there in this test.
    const QString elsewhere = u"http://127.0.0.1:9/other"_s;
    // A row gives the login file, the pasted token and whether the deployment has an endpoint,
    // then the source, token and base address expected. A login of nullopt means no file, which is
    // another case than a file with an empty token.
    const struct {
        const char* name;
        std::optional<std::pair<QString, std::optional<QString>>> login; // token, api_base
        QString pasted;
        bool endpoint;
        YarrowTokenSource source;
        std::optional<QString> token;
        QString baseURL;
    } cases[] = {
        {"file only", std::pair{u"tok-file"_s, std::optional(elsewhere)}, {}, true,
         YarrowTokenSource::cliLogin(elsewhere), u"tok-file"_s, elsewhere},
        {"empty token in the file, plus a pasted one", std::pair{QString(), std::optional(elsewhere)}, u"tok-paste"_s,
         true, YarrowTokenSource::pastedToken(), u"tok-paste"_s, apiBase()},
        {"no api_base", std::pair{u"tok-file"_s, std::optional<QString>()}, {}, true,
         YarrowTokenSource::cliLogin(std::nullopt), u"tok-file"_s, apiBase()},
        {"an empty api_base", std::pair{u"tok-file"_s, std::optional(QString())}, {}, true,
         YarrowTokenSource::cliLogin(QString()), u"tok-file"_s, apiBase()},
        {"both: the file wins", std::pair{u"tok-file"_s, std::optional(elsewhere)}, u"tok-paste"_s, true,
         YarrowTokenSource::cliLogin(elsewhere), u"tok-file"_s, elsewhere},
        {"none", std::nullopt, {}, true, YarrowTokenSource::none(), std::nullopt, {}},
        {"a pasted token without a service endpoint", std::nullopt, u"tok-paste"_s, false, YarrowTokenSource::none(),
         std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the file of the case before, since not every case writes one.
        home.removeLogin();
        if (c.login)
            home.writeLogin(c.login->first, c.login->second);
        // Done for an empty token too, so that the one from the case before doesn't count in this
        // case.
        keychain.save(c.pasted, Keychain::Account::yarrow);
        YarrowPreference preference(keychain, c.endpoint ? deployment() : YarrowDeployment{});
        // This list would be lost if the first call to client() took its token for a change of
        // account.
        preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}});

        EXPECT_EQ(preference.tokenSource(), c.source);
        const auto client = preference.client();
        // Fatal, because a client without an expected token would make the next lines read an
        // empty optional.
        ASSERT_EQ(client.has_value(), c.token.has_value());
        if (client) {
            EXPECT_EQ(client->apiKey(), *c.token);
            EXPECT_EQ(client->baseURL().toString(), c.baseURL);
        }
        EXPECT_EQ(preference.cachedApps().size(), 1) << "no reset on the first call, nor without credentials";
    }
}

TEST_F(YarrowPreferenceTest, ASecondClientWithAnotherTokenDropsTheOtherAccountsState)
{
    home.writeLogin(u"tok-a"_s, apiBase());
    // Written to the settings before the preference exists, so it is found as a selection stored
    // by an earlier run.
    QSettings().setValue(YarrowPreference::selectedAppIdKey, yarrow::uuidText(test::appId(0)));
    YarrowPreference preference(keychain, deployment());
    preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}});
    preference.setRateLimit(yarrow::RateLimitState{5, std::nullopt});

    // The first call makes "tok-a" the known token. The second meets the same one and must leave
    // the list and the selection alone.
    ASSERT_TRUE(preference.client());
    ASSERT_TRUE(preference.client()) << "the same token again";
    EXPECT_EQ(preference.cachedApps().size(), 1);
    EXPECT_EQ(preference.selectedAppId(), test::appId(0));

    // The file changes without the preference being told. The next call to client() finds the
    // other token and drops the list, the selection with its stored copy and the rate limit.
    home.writeLogin(u"tok-b"_s, apiBase());
    const auto client = preference.client();
    ASSERT_TRUE(client);
    EXPECT_EQ(client->apiKey(), u"tok-b"_s);
    EXPECT_TRUE(preference.cachedApps().isEmpty());
    EXPECT_EQ(preference.selectedAppId(), std::nullopt);
    EXPECT_FALSE(QSettings().contains(YarrowPreference::selectedAppIdKey));
    EXPECT_EQ(preference.rateLimit(), std::nullopt);
}

TEST_F(YarrowPreferenceTest, LoadingTheAppsSendsTheTokenAndRepairsTheSelection)
{
    // With apps 0 and 1 on offer, a stored 1 is kept and a stored 7 becomes 0. An empty list has
    // no first app to fall back on, so the selection ends unset.
    const struct {
        const char* name;
        QStringList slugs;
        std::optional<QUuid> stored;
        std::optional<QUuid> expected;
    } cases[] = {
        {"a selection in the list is kept", {u"velk"_s, u"pad"_s}, test::appId(1), test::appId(1)},
        {"a selection not in the list becomes the first app", {u"velk"_s, u"pad"_s}, test::appId(7), test::appId(0)},
        {"no selection becomes the first app", {u"velk"_s}, std::nullopt, test::appId(0)},
        {"an empty list leaves none", {}, test::appId(1), std::nullopt},
    };
    home.writeLogin(u"tok-file"_s, apiBase());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("GET", "/api/cli/apps", Reply::json(200, test::appListBody(c.slugs), {{"X-RateLimit-Remaining", "9"}}));
        YarrowPreference preference(keychain, deployment());
        preference.setSelectedAppId(c.stored);
        // The server's log runs on through the cases, so requests are counted from this point.
        const qsizetype before = server.requests().size();

        QCoro::waitFor(preference.loadAppsIfNeeded());
        ASSERT_EQ(server.requests().size(), before + 1);
        EXPECT_EQ(server.requests().last().header("Authorization"), "Bearer tok-file");
        EXPECT_EQ(preference.cachedApps().size(), c.slugs.size());
        EXPECT_EQ(preference.selectedAppId(), c.expected);
        EXPECT_EQ(QSettings().contains(YarrowPreference::selectedAppIdKey), c.expected.has_value());
        EXPECT_EQ(preference.rateLimit().value_or(yarrow::RateLimitState{}).remaining, 9);

        QCoro::waitFor(preference.loadAppsIfNeeded());
        // A list with apps counts as loaded and the second call sends nothing. An empty one
        // doesn't, so the second call asks again and the count reaches 2.
        EXPECT_EQ(server.requests().size(), before + (c.slugs.isEmpty() ? 2 : 1)) << "fetched once per set of credentials";
    }
}

TEST_F(YarrowPreferenceTest, AFailedAppListChangesNothingAndIsTriedAgain)
{
    home.writeLogin(u"tok-file"_s, apiBase());
    server.route("GET", "/api/cli/apps", Reply::json(500, "oops"));
    YarrowPreference preference(keychain, deployment());
    // Would be moved to another app or dropped if the failed answer were treated as an empty list.
    preference.setSelectedAppId(test::appId(3));
    QCoro::waitFor(preference.loadAppsIfNeeded());
    QCoro::waitFor(preference.loadAppsIfNeeded());
    // Two calls make two requests: a 500 doesn't count as loaded.
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(preference.cachedApps().isEmpty());
    EXPECT_EQ(preference.selectedAppId(), test::appId(3));
}

TEST_F(YarrowPreferenceTest, AnAppListAnsweredLateKeepsWhatWasSetOrDroppedMeanwhile)
{
    // The answer names the token it was asked with, "late" for the first and "other" for any
    // other, so the list that ends up cached shows whose answer was used.
    server.route("GET", "/api/cli/apps", [](const FakeYarrowServer::Request& request) {
        return Reply::json(200, test::appListBody({request.header("Authorization") == "Bearer yrw_first" ? u"late"_s : u"other"_s}));
    });
    const QList<yarrow::YarrowApp> newer{{test::appId(7), u"newer"_s, u"Newer"_s}};
    const struct {
        const char* name;
        std::function<void(YarrowPreference&)> meanwhile;
        QList<yarrow::YarrowApp> expected;
    } cases[] = {
        {"a list set by someone else stays", [&](YarrowPreference& p) { p.setCachedApps(newer); }, newer},
        {"another token drops the answer, and its own list comes",
         [](YarrowPreference& p) { savePastedToken(p, u"yrw_other"_s); }, {{test::appId(0), u"other"_s, u"OTHER"_s}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keychain.save(u"yrw_first"_s, Keychain::Account::yarrow);
        YarrowPreference preference(keychain, deployment());
        // Started but not awaited yet, which lets the change below come between the request and
        // the use of its answer.
        auto loading = preference.loadAppsIfNeeded();
        c.meanwhile(preference);
        QCoro::waitFor(std::move(loading));
        // Polled instead of compared at once, because the second token's list comes from a request
        // of its own and may arrive after the first load has ended.
        EXPECT_TRUE(test::waitUntil([&] { return preference.cachedApps() == c.expected; }));
    }
}

TEST_F(YarrowPreferenceTest, StoredValuesAreReadAndNormalisedAtLaunch)
{
    const QString lower = test::appId(4).toString(QUuid::WithoutBraces);
    // Fetch times are stored in seconds and compared in milliseconds: 1,700,000,000.5 becomes
    // 1,700,000,000,500, while 0 and -5 count as unset. The text "false" switches off, and "yes",
    // which is no Boolean, leaves the switch on.
    const struct {
        const char* name;
        QVariant enabled, selection, fetchedAt;
        bool expectedEnabled;
        std::optional<QUuid> expectedSelection;
        std::optional<qint64> expectedFetchedAt;
    } cases[] = {
        {"nothing stored", {}, {}, {}, true, std::nullopt, std::nullopt},
        {"a selection that is no UUID, a zero fetch time", u"false"_s, u"not-a-uuid"_s, 0.0, false, std::nullopt,
         std::nullopt},
        {"a lower-case UUID, a negative fetch time, a non-Boolean switch", u"yes"_s, lower, -5.0, true, test::appId(4),
         std::nullopt},
        {"a fetch time", true, {}, 1'700'000'000.5, true, std::nullopt, 1'700'000'000'500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSettings settings;
        // The settings outlast each preference, so without this a case would start with the values
        // of the one before.
        settings.clear();
        // An invalid QVariant, written {} in the table, leaves the key out altogether instead of
        // storing an empty value.
        const auto put = [&settings](const char* key, const QVariant& value) {
            if (value.isValid())
                settings.setValue(QString::fromLatin1(key), value);
        };
        put(YarrowPreference::enabledKey, c.enabled);
        put(YarrowPreference::selectedAppIdKey, c.selection);
        put(YarrowPreference::lastFetchedAtKey, c.fetchedAt);
        settings.sync();

        YarrowPreference preference(keychain, deployment());
        EXPECT_EQ(preference.enabled(), c.expectedEnabled);
        EXPECT_EQ(preference.selectedAppId(), c.expectedSelection);
        EXPECT_EQ(preference.lastFetchedAt().has_value(), c.expectedFetchedAt.has_value());
        if (c.expectedFetchedAt) {
            EXPECT_EQ(preference.lastFetchedAt()->toMSecsSinceEpoch(), *c.expectedFetchedAt);
        }

        // Looks at what was left in the store after launch: the lower-case UUID is rewritten in
        // upper case, a selection that is no UUID reads as empty, and a fetch time that can't be
        // used is gone.
        QSettings reread;
        EXPECT_EQ(reread.value(QString::fromLatin1(YarrowPreference::selectedAppIdKey)).toString(),
                  c.expectedSelection ? lower.toUpper() : QString());
        EXPECT_EQ(reread.contains(QString::fromLatin1(YarrowPreference::lastFetchedAtKey)), c.expectedFetchedAt.has_value());
    }
}

TEST_F(YarrowPreferenceTest, APastedTokenIsKeptTrimmedInTheKeyringAndNeverInTheSettingsFile)
{
    YarrowPreference preference(keychain, deployment());
    preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}});
    preference.setSelectedAppId(test::appId(0));

    savePastedToken(preference, u"  yrw_secret-77\n"_s);
    // Asks the keyring for the item without going through the preference; the spaces and the line
    // break of the paste must not be in it.
    EXPECT_EQ(test::keyringItem(Keychain::Account::yarrow), u"yrw_secret-77"_s);
    EXPECT_TRUE(preference.cachedApps().isEmpty()) << "a new token belongs to another account";
    EXPECT_EQ(preference.tokenSource(), YarrowTokenSource::pastedToken());
    QSettings().sync();
    QFile conf(home.filePath(u".config/Velk/Velk.conf"_s));
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    // Searches the raw bytes for the end of the token, so it would be found under whatever key it
    // was written.
    EXPECT_FALSE(conf.readAll().contains("secret-77"));

    // Put back because the first save emptied it. Saving the same token again must not.
    preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}});
    savePastedToken(preference, u"yrw_secret-77"_s);
    EXPECT_EQ(preference.cachedApps().size(), 1) << "the same token changes nothing";

    // Saving an empty text removes the token: the keyring item goes, and the list and the source
    // with it.
    savePastedToken(preference, u""_s);
    EXPECT_EQ(test::keyringItem(Keychain::Account::yarrow), std::nullopt);
    EXPECT_TRUE(preference.cachedApps().isEmpty());
    EXPECT_EQ(preference.tokenSource(), YarrowTokenSource::none());
}

TEST_F(YarrowPreferenceTest, DeferredKeyringReadsCountThePastedTokenAsNoneAndAskNothing)
{
    keychain.save(u"yrw_before"_s, Keychain::Account::yarrow);
    Keychain launching; // nothing in memory yet, as at a launch
    YarrowPreference preference(launching, deployment());
    preference.deferKeyringReads();
    QSignalSpy changed(&preference, &YarrowPreference::tokenSourceChanged);

    EXPECT_EQ(preference.tokenSource(), YarrowTokenSource::none());
    EXPECT_EQ(preference.serviceHost(), QString());
    EXPECT_FALSE(preference.client().has_value());
    // Had the keyring been asked, the launching keychain would answer from memory from now on.
    keychain.save(u"yrw_after"_s, Keychain::Account::yarrow);
    // Chosen while no token can be read, to show that finding one later isn't taken for a change
    // of account.
    preference.setSelectedAppId(test::appId(2));

    // Created just before the reads are allowed, so its count covers what that call sets off.
    QSignalSpy credentials(&preference, &YarrowPreference::credentialsChanged);
    preference.allowKeyringReads();
    EXPECT_EQ(changed.count(), 1);
    // The keyring answers on a worker thread, and its answer is news as a save is.
    ASSERT_TRUE(test::waitUntil([&] { return credentials.count() == 1; }))
        << "the apps are fetched for the token now readable";
    EXPECT_EQ(preference.selectedAppId(), test::appId(2)) << "the stored selection belongs to it";
    EXPECT_EQ(preference.tokenSource(), YarrowTokenSource::pastedToken());
    // "yrw_before" here would mean that the keyring had been read while reads were still deferred.
    EXPECT_EQ(preference.pastedToken(), u"yrw_after"_s);
    // Taken after the keyring's answer, so the second call is measured by itself.
    const qsizetype announced = changed.count();
    preference.allowKeyringReads();
    EXPECT_EQ(changed.count(), announced) << "allowed already";
}

TEST_F(YarrowPreferenceTest, AKeyringThatDoesNotAnswerCountsAsNoTokenUntilItDoes)
{
    keychain.save(u"yrw_stored"_s, Keychain::Account::yarrow);
    Keychain launching; // nothing in memory yet, as at a launch
    YarrowPreference preference(launching, deployment());
    QSignalSpy changed(&preference, &YarrowPreference::tokenSourceChanged);
    // The daemon is shared, so it has to be resumed within this test or the next one would meet a
    // keyring that doesn't answer.
    keyring->suspend();

    // A read that waited would have returned only once the keyring answered.
    EXPECT_EQ(preference.pastedToken(), QString());
    EXPECT_EQ(preference.tokenSource(), YarrowTokenSource::none());
    EXPECT_FALSE(preference.client().has_value());
    // Having no token yet is not a change, so nothing is announced until the answer is in.
    EXPECT_EQ(changed.count(), 0);
    keyring->resume();

    ASSERT_TRUE(test::waitUntil([&] { return changed.count() > 0; }));
    EXPECT_EQ(preference.tokenSource(), YarrowTokenSource::pastedToken());
    EXPECT_EQ(preference.pastedToken(), u"yrw_stored"_s);
    ASSERT_TRUE(preference.client().has_value());
    EXPECT_EQ(preference.client()->apiKey(), u"yrw_stored"_s);
}

} // namespace
} // namespace velk
