/*
 * Checks what SyncDatabase reports when a request fails or must not be sent, and which
 * RetryDecision follows from the error. Most tests point an account at a loopback server with a
 * prepared reply, run one fetch through failureOf and look at the error. The requests that the
 * server recorded then show what went over the wire, or that nothing did. The tests for logins and
 * private fields rely on that empty list.
 */
#include <VelkSync/RetryDecision.h>
#include <VelkSync/SyncDatabase.h>

#include <support/LoopbackHttpServer.h>

#include <QCoro/QCoroTask>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk::sync {
namespace {

using velk::test::LoopbackHttpServer;

// The login and password here are the ones that the expected Authorization header is built from.
SyncAccount accountFor(const QUrl& url)
{
    return SyncAccount{url, u"velk-zone"_s, u"velk"_s, u"pw"_s, SyncKey::generate()};
}

// Fetches one fixed document, which is why the expected path is the same in each case. An
// unexpected success is recorded as a failure and gives a default SyncError, so the caller can
// carry on.
SyncError failureOf(const SyncDatabase& database)
{
    const auto result = QCoro::waitFor(database.fetch(u"Presence"_s, u"default"_s));
    EXPECT_FALSE(result);
    return result ? SyncError{} : result.error();
}

TEST(SyncTransport, MapsEachStatusToItsCodeAndDecision)
{
    // retryAfter is a QVariant because it may be unset, a number of seconds, or the header's raw
    // text when that cannot be read as a delay.
    struct Case {
        const char* name;
        int status;
        LoopbackHttpServer::Headers headers;
        QByteArray body;
        int code;
        QVariant retryAfter;
        RetryDecision decision;
    };
    // Both 404 cases carry the same error word, and just the reason tells a missing database from
    // a missing document.
    const QByteArray noDatabase = R"({"error":"not_found","reason":"Database does not exist."})";
    // A retryable error without a usable delay waits 5 seconds, otherwise the server's number
    // counts: "30" gives retry(30), while "soon" gives retry(5). The remaining statuses are fatal,
    // since sending the same request again would not help.
    const Case cases[] = {
        {"401", 401, {}, R"({"error":"unauthorized"})", SyncError::notAuthenticated, {}, RetryDecision::fatal()},
        {"403", 403, {}, {}, SyncError::notAuthenticated, {}, RetryDecision::fatal()},
        {"404 database", 404, {}, noDatabase, SyncError::zoneNotFound, {}, RetryDecision::fatal()},
        {"404 document", 404, {}, R"({"error":"not_found","reason":"missing"})", SyncError::unknownItem, {},
         RetryDecision::fatal()},
        {"409", 409, {}, R"({"error":"conflict"})", SyncError::serverRecordChanged, {}, RetryDecision::fatal()},
        {"429 with seconds", 429, {{"Retry-After", "30"}}, {}, SyncError::requestRateLimited, 30.0,
         RetryDecision::retry(30)},
        {"429 without a delay", 429, {}, {}, SyncError::requestRateLimited, {}, RetryDecision::retry(5)},
        {"429 with text", 429, {{"Retry-After", "soon"}}, {}, SyncError::requestRateLimited, u"soon"_s,
         RetryDecision::retry(5)},
        {"500", 500, {}, "<html>oops</html>", SyncError::serviceUnavailable, {}, RetryDecision::retry(5)},
        {"503 with seconds", 503, {{"Retry-After", "12"}}, {}, SyncError::serviceUnavailable, 12.0,
         RetryDecision::retry(12)},
        {"400", 400, {}, R"({"error":"bad_request"})", SyncError::serverRejectedRequest, {}, RetryDecision::fatal()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so the count of requests starts at zero.
        LoopbackHttpServer fake;
        LoopbackHttpServer::Reply reply = LoopbackHttpServer::Reply::json(c.status, c.body, c.headers);
        fake.replyWith(reply);
        const SyncError error = failureOf(SyncDatabase(accountFor(fake.url())));
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.retryAfter, c.retryAfter);
        EXPECT_EQ(RetryDecision::from(error), c.decision);
        ASSERT_EQ(fake.requests().size(), 1); // sent once, never retried
        EXPECT_EQ(fake.requests()[0].header("Authorization"), "Basic " + QByteArray("velk:pw").toBase64());
        // The colon in the document id must be percent-encoded, which turns "Presence:default"
        // into "Presence%3Adefault".
        EXPECT_EQ(fake.requests()[0].path, "/velk-zone/Presence%3Adefault");
    }
}

TEST(SyncTransport, RetryAfterAsADateIsTheTimeLeft)
{
    LoopbackHttpServer fake;
    const QByteArray date = QDateTime::currentDateTimeUtc().addSecs(120).toString(Qt::RFC2822Date).toLatin1();
    fake.replyWith(LoopbackHttpServer::Reply::json(503, {}, {{"Retry-After", date}}));
    const SyncError error = failureOf(SyncDatabase(accountFor(fake.url())));
    EXPECT_EQ(error.code, SyncError::serviceUnavailable);
    // The header names a moment 120 seconds ahead in whole seconds, and some time passes before it
    // is read, so the result is a range. The low bound leaves room for a slow machine.
    EXPECT_GT(error.retryAfter.toDouble(), 60);
    EXPECT_LE(error.retryAfter.toDouble(), 121);
}

TEST(SyncTransport, StalledAndRefusedServersAreNetworkFailures)
{
    LoopbackHttpServer stalled;
    stalled.replyWith(LoopbackHttpServer::Reply::stall());
    // Short time limits let the stalled request fail quickly instead of holding up the test run.
    const SyncError stall = failureOf(SyncDatabase(accountFor(stalled.url()), {300ms, 2s}));
    EXPECT_EQ(stall.code, SyncError::networkFailure);
    EXPECT_EQ(RetryDecision::from(stall), RetryDecision::retry(5));

    quint16 closedPort = 0;
    {
        // Port 0 lets the system pick a free port. The probe closes at the end of this block, so a
        // connection to that port is then refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    const SyncError refused =
        failureOf(SyncDatabase(accountFor(QUrl(u"http://127.0.0.1:"_s + QString::number(closedPort)))));
    EXPECT_EQ(refused.code, SyncError::networkFailure);
    EXPECT_EQ(RetryDecision::from(refused), RetryDecision::retry(5));
}

TEST(SyncTransport, LoginTravelsOnlyOverHttpsOrToThisMachineAndInOneHeaderLine)
{
    LoopbackHttpServer fake;
    // The server would answer with success, so a failure below has to come from the client's own
    // checks.
    fake.replyWith(LoopbackHttpServer::Reply::json(200, "{}"));

    const SyncError remote = failureOf(SyncDatabase(accountFor(QUrl(u"http://sync.example.org:5984"_s))));
    EXPECT_EQ(remote.code, SyncError::notAuthenticated);

    // A line break in the password would start a second header line. A colon in the login would
    // move the split in Basic authentication: "ve:lk" with "pw" would be read as login "ve" and
    // password "lk:pw".
    for (const auto& [login, password] : {std::pair(u"velk"_s, u"pw\r\nX-Evil: 1"_s), std::pair(u"ve:lk"_s, u"pw"_s)}) {
        SyncAccount account = accountFor(fake.url());
        account.login = login;
        account.password = password;
        EXPECT_EQ(failureOf(SyncDatabase(account)).code, SyncError::notAuthenticated);
    }
    SyncAccount unset = accountFor(fake.url());
    // An account without a database name is refused in the same way, before a request is made.
    unset.database.clear();
    EXPECT_EQ(failureOf(SyncDatabase(unset)).code, SyncError::notAuthenticated);
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST(SyncTransport, PrivateFieldsAreNeverSentWithoutAKey)
{
    LoopbackHttpServer fake;
    // The reply reports a successful save, so the errors below can only come from the missing key.
    fake.replyWith(LoopbackHttpServer::Reply::json(201, R"({"ok":true,"rev":"1-a"})"));
    SyncAccount account = accountFor(fake.url());
    account.key.reset();
    const SyncRecord answer{u"Answer"_s, u"A1"_s, std::nullopt, {}, {{u"text"_s, u"hunter2"_s}}};

    const auto one = QCoro::waitFor(SyncDatabase(account).save(answer));
    ASSERT_FALSE(one);
    EXPECT_EQ(one.error().code, SyncError::notAuthenticated);
    // The batch takes another route than a single save, so it has to refuse by itself.
    const auto batch = QCoro::waitFor(SyncDatabase(account).saveRecords({answer}));
    ASSERT_FALSE(batch);
    EXPECT_EQ(batch.error().code, SyncError::notAuthenticated);
    EXPECT_TRUE(fake.requests().isEmpty());

    // A record without private fields needs no key.
    EXPECT_TRUE(QCoro::waitFor(SyncDatabase(account).save(SyncRecord{u"Presence"_s, u"default"_s, std::nullopt, {}, {}})));
}

} // namespace
} // namespace velk::sync
