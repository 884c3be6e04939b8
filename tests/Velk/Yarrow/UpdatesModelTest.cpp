/*
 * Drives the digest model against a fake server, checking what it shows, what it stores in the
 * preference and how many requests it sends. A test sets the reply for the digest route, awaits a
 * refresh and then reads the model. The preference is shared: the model takes login and selected
 * app from it and writes back the last seen date and fetch time. Time comes from a fixture member
 * that tests move by hand. The final test leaves the model out and asks the dot function directly.
 */
#include "YarrowTestHome.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Updates/UnseenDigest.h>
#include <Velk/Yarrow/Updates/UpdatesModel.h>

#include <support/FakeYarrowServer.h>
#include <support/LoopbackHttpServer.h>
#include <support/WaitUntil.h>

#include <QCoro/QCoroTask>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using yarrow::test::FakeYarrowServer;
using Reply = FakeYarrowServer::Reply;
using Content = UpdatesModel::Content;

// Every occurrence of the fixture's date is swapped for the given one, so the rest of the card
// stays the same. If the fixture can't be opened the body is empty, which shows up as a failing
// content check in the test rather than here.
QByteArray digestBody(const QString& date)
{
    QFile file(QStringLiteral(VELK_YARROW_VIEW_FIXTURES "/digest-card.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().replace("2026-03-03", date.toUtf8());
}

// Member order matters: the preference is built on the keychain and the model on the preference,
// and destruction runs in reverse, so the model goes before what it refers to.
class UpdatesModelTest : public ::testing::Test {
protected:
    // Runs after the members are built, so the preference and the model exist before the login
    // file does. The digest route is left to each test, as its reply is what the tests vary.
    void SetUp() override
    {
        home.writeLogin(u"tok-updates"_s, server.baseUrl().toString());
        server.route("GET", "/api/cli/apps", Reply::json(200, test::appListBody({u"velk"_s})));
    }

    // Counts since the server started, so tests with several loads compare it with an earlier
    // count.
    qsizetype digestRequests() const { return server.requests("GET", "/api/cli/digest").size(); }

    test::YarrowTestHome home;
    FakeYarrowServer server;
    Keychain keychain;
    YarrowPreference preference{keychain, YarrowDeployment{}};
    QDateTime now = QDateTime(QDate(2026, 3, 9), QTime(12, 0), Qt::UTC);
    // The lambda reads the member at each call, so assigning to `now` moves the model's clock
    // without rebuilding it.
    UpdatesModel model{preference, [this] { return now; }};
};

TEST_F(UpdatesModelTest, TheFirstLoadFetchesAppsThenTheDigestAndRecordsItAsSeen)
{
    server.route("GET", "/api/cli/digest", Reply::json(200, digestBody(u"2026-03-09"_s)));
    QCoro::waitFor(model.refresh(false));
    ASSERT_EQ(model.content(), Content::digest);
    EXPECT_EQ(model.digest()->digestDate, u"2026-03-09"_s);
    // Nothing was selected beforehand; the load picked the first app of the list by itself.
    EXPECT_EQ(preference.selectedAppId(), test::appId(0));
    EXPECT_EQ(preference.lastSeenDigestDate(), u"2026-03-09"_s);
    EXPECT_EQ(preference.lastFetchedAt(), now);
    EXPECT_EQ(model.statusLine(), u"Updated now"_s);
    // The whole query is compared, so an added parameter would fail here as well as a wrong slug.
    EXPECT_EQ(server.requests("GET", "/api/cli/digest").constLast().queryItems(),
              (QList<std::pair<QString, QString>>{{u"app"_s, u"velk"_s}}))
        << "no date is sent";
    EXPECT_FALSE(model.loading());
    EXPECT_EQ(model.loadError(), std::nullopt);
    EXPECT_EQ(digestRequests(), 1) << "the load that repaired the selection fetches for it once";
}

TEST_F(UpdatesModelTest, EachOutcomeGivesItsText)
{
    struct Case {
        Reply reply;
        Content content;
        QString text;
    };
    // The cases share one model and run in order, so each also checks that the outcome before it
    // is replaced.
    const Case cases[] = {
        {Reply::json(200, R"({"digest":null})"), Content::noDigest, u"No digest yet for VELK. Come back tomorrow."_s},
        {Reply::json(200, R"({"digest":{"id":"nope"}})"), Content::error,
         u"This response uses a format Velk doesn't recognize yet \u2014 please update Velk."_s},
        {Reply::json(500, R"({"error":{"code":"internal","message":"digest job failed"}})"), Content::error,
         u"HTTP 500: digest job failed"_s},
        // Last, as the refused token takes its products with it and the apps are fetched again.
        {Reply::json(401, R"({"error":{"code":"unauthorized","message":"no"}})"), Content::error,
         u"Your Yarrow key was rejected. Run `yarrow login` in your terminal again, or paste a new token in Settings \u2192 Yarrow."_s},
    };
    for (const Case& c : cases) {
        server.route("GET", "/api/cli/digest", c.reply);
        // Forced, because the clock stands still and an unforced refresh would be held back by the
        // 30-second limit.
        QCoro::waitFor(model.refresh(true));
        EXPECT_EQ(model.content(), c.content) << c.text.toStdString();
        // The two texts have separate getters, so the expected content decides which one is
        // compared.
        EXPECT_EQ(c.content == Content::noDigest ? model.noDigestText() : model.errorMessage(), c.text);
        EXPECT_FALSE(model.loading());
    }
}

TEST_F(UpdatesModelTest, ThatThereIsNoDigestIsSaidOnlyOnceTheServiceSaidSoForTheseCredentials)
{
    server.route("GET", "/api/cli/digest", Reply::json(200, R"({"digest":null})"));
    EXPECT_EQ(model.content(), Content::loading) << "nothing asked yet";
    QCoro::waitFor(model.refresh(true));
    ASSERT_EQ(model.content(), Content::noDigest);
    // Taken before the login changes, so that the last check counts just the requests the new
    // token caused.
    const qsizetype asked = digestRequests();

    home.writeLogin(u"tok-updates-2"_s, server.baseUrl().toString());
    // No refresh is called here: the model has to notice the changed credentials and load by
    // itself. There is no task to await, hence the polling below.
    preference.recheckTokenSource();
    EXPECT_EQ(model.content(), Content::loading) << "the old account's answer is not the new one's";
    EXPECT_TRUE(test::waitUntil([&] { return model.content() == Content::noDigest; }));
    EXPECT_EQ(server.requests("GET", "/api/cli/digest").constLast().header("Authorization"), "Bearer tok-updates-2");
    EXPECT_EQ(digestRequests(), asked + 1);
}

TEST_F(UpdatesModelTest, ARefusedConnectionNamesTheHostTheClientUsed)
{
    QCoro::waitFor(model.refresh(true));
    quint16 closedPort = 0;
    {
        // Listening for a moment yields a port that was free, and leaving the block closes it
        // again, so a connection to it is refused rather than left to time out.
        test::LoopbackHttpServer gone;
        closedPort = gone.port();
    }
    // Same token, other address. The expected message has the host without port or path.
    home.writeLogin(u"tok-updates"_s, u"http://127.0.0.1:%1/svc"_s.arg(closedPort));
    QCoro::waitFor(model.refresh(true));
    ASSERT_EQ(model.content(), Content::error);
    EXPECT_TRUE(model.errorMessage().startsWith(u"Couldn't reach 127.0.0.1. "_s)) << model.errorMessage().toStdString();
    // Something must follow the prefix, but its wording is left open.
    EXPECT_GT(model.errorMessage().size(), u"Couldn't reach 127.0.0.1. "_s.size());
}

TEST_F(UpdatesModelTest, AnExhaustedRateLimitShowsInTheStatusLine)
{
    // The reply itself succeeds with a digest; the limit is told by the headers alone and takes
    // the place of the "Updated" text.
    server.route("GET", "/api/cli/digest",
                 Reply::json(200, digestBody(u"2026-03-09"_s), {{"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", "1773057600"}}));
    QCoro::waitFor(model.refresh(true));
    EXPECT_EQ(model.statusLine(), u"Rate limited — try again shortly"_s);
    EXPECT_TRUE(model.refreshEnabled()) << "the limit does not block refreshing";
}

TEST_F(UpdatesModelTest, TwoUnforcedRefreshesWithin30SecondsSendOneRequest)
{
    server.route("GET", "/api/cli/digest", Reply::json(200, digestBody(u"2026-03-09"_s)));
    QCoro::waitFor(model.refresh(false));
    const qsizetype afterFirst = digestRequests();
    // One second short of the limit. The status line still counts from the first load, which shows
    // that the skipped refresh did not renew the fetch time.
    now = now.addSecs(29);
    QCoro::waitFor(model.refresh(false));
    EXPECT_EQ(digestRequests(), afterFirst);
    EXPECT_EQ(model.statusLine(), u"Updated 29 seconds ago"_s);

    // At exactly 30 seconds the request goes out, so the limit covers ages below 30 and not 30
    // itself.
    now = now.addSecs(1);
    QCoro::waitFor(model.refresh(false));
    EXPECT_EQ(digestRequests(), afterFirst + 1);
    // No time has passed since the load just before, so only the force flag can let this one
    // through.
    QCoro::waitFor(model.refresh(true));
    EXPECT_EQ(digestRequests(), afterFirst + 2) << "a forced refresh always goes out";
}

TEST_F(UpdatesModelTest, WithoutCredentialsNothingIsSentAndTheKeyPlaceholderShows)
{
    home.removeLogin();
    QCoro::waitFor(model.refresh(true));
    // Looks at all requests, so the app list must not be asked for either.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(model.content(), Content::emptyKey);
    EXPECT_TRUE(model.refreshEnabled()) << "pressed, it reads the credentials again";

    // A login with the command-line tool meanwhile is taken up by Refresh.
    server.route("GET", "/api/cli/digest", Reply::json(200, digestBody(u"2026-03-09"_s)));
    // Route and login are both in place before the refresh, which has to read the login file again
    // to find the token.
    home.writeLogin(u"tok-later"_s, server.baseUrl().toString());
    QCoro::waitFor(model.refresh(true));
    EXPECT_TRUE(test::waitUntil([&] { return model.content() == Content::digest; }));
}

TEST_F(UpdatesModelTest, AnEmptyAppListAsksForASelection)
{
    // The app list itself loads without error; with nothing in it to select, the load stops before
    // the digest request.
    server.route("GET", "/api/cli/apps", Reply::json(200, test::appListBody({})));
    QCoro::waitFor(model.refresh(true));
    EXPECT_EQ(model.errorMessage(), u"No Yarrow app selected. Open Settings → Yarrow."_s);
    EXPECT_EQ(digestRequests(), 0);
}

TEST(UnseenDigestDot, DayBeforeShowsTheDotSameDayAndLaterDoNot)
{
    test::YarrowTestHome home;
    home.writeLogin(u"tok"_s, u"http://127.0.0.1:1/svc"_s);
    Keychain keychain;
    YarrowPreference preference{keychain, YarrowDeployment{}};
    // Late in the evening of local time on purpose: in a zone behind UTC the UTC date is already
    // the 10th, and comparing with that would wrongly show the dot for a digest seen on the 9th.
    const QDateTime ninthOfMarch(QDate(2026, 3, 9), QTime(23, 30), Qt::LocalTime);
    struct Case {
        std::optional<QString> seen;
        bool dot;
    };
    // Just a date before today gives the dot. A date never recorded does not, so a new user sees
    // no dot.
    const Case cases[] = {
        {u"2026-03-08"_s, true}, {u"2026-03-09"_s, false}, {u"2026-03-10"_s, false}, {std::nullopt, false}};
    for (const Case& c : cases) {
        preference.setLastSeenDigestDate(c.seen);
        EXPECT_EQ(hasUnseenDigest(preference, ninthOfMarch), c.dot) << c.seen.value_or(u"unset"_s).toStdString();
    }

    // Back to the date that shows the dot, so that the two checks below fail to show it for their
    // own reason: first the switch, then the missing login.
    preference.setLastSeenDigestDate(u"2026-03-08"_s);
    preference.setEnabled(false);
    EXPECT_FALSE(hasUnseenDigest(preference, ninthOfMarch));
    preference.setEnabled(true);
    home.removeLogin();
    EXPECT_FALSE(hasUnseenDigest(preference, ninthOfMarch));
}

} // namespace
} // namespace velk
