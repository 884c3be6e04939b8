/*
 * Exercises the transport side of YarrowClient over a loopback HTTP server: how requests are
 * written, how statuses, framing and broken connections turn into results, and when the last rate
 * limit changes. Most tests go through the same steps: the fixture writes a login file that points
 * at the server, the test sets a reply, makeClient() loads the file, and send() is awaited. The
 * reply must be set before sending, and the login file written before the client is made. The
 * client keeps its rate limit between calls, so tests reuse one client or make new ones depending
 * on whether that state matters.
 */
#include "Printers.h"

#include <VelkSupport/LogMessageHandler.h>
#include <VelkYarrow/YarrowAppRecords.h>
#include <VelkYarrow/YarrowCLIAuth.h>
#include <VelkYarrow/YarrowChangesRecords.h>
#include <VelkYarrow/YarrowClient.h>

#include <support/LoopbackHttpServer.h>
#include <support/TempHome.h>
#include <support/WaitUntil.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <support/LogCapture.h>

#include <gtest/gtest.h>

#include <set>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace velk::yarrow;
using velk::test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

namespace {

// The ordinary successful answer, with one app. The framing test also cuts it into pieces by its
// length, which is 84 bytes.
constexpr char appListBody[] =
    R"({"apps":[{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","slug":"velk","name":"Velk"}]})";

class YarrowClientTest : public ::testing::Test {
protected:
    // Gives each test a valid login before its body runs; a test that needs another base URL or
    // token writes the file again before calling makeClient().
    void SetUp() override { writeLoginFile(server.url(u"/svc"_s).toString(), u"tok-123"_s); }

    // The client is made the way the application makes it: from the login file in the home folder.
    void writeLoginFile(const QString& apiBase, const QString& token)
    {
        // QFile does not create folders, so the folder has to exist first. mkpath also succeeds
        // when it is already there, which allows repeated calls.
        QDir(home.path()).mkpath(u".yarrow"_s);
        QFile file(YarrowCLIAuth::filePath());
        // Truncate makes a second call replace the first login completely. A failing ASSERT leaves
        // only this helper, not the test that called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The data is flushed when the QFile goes out of scope at the end of this function, so a
        // client made afterwards reads the complete file.
        file.write(QJsonDocument(QJsonObject{{u"token"_s, token}, {u"api_base"_s, apiBase}}).toJson());
    }

    // Reads the login file anew on each call, so a changed file affects only clients made later. A
    // session is passed only by the timeout test, which needs its own limits.
    YarrowClient makeClient(std::shared_ptr<YarrowSession> session = nullptr)
    {
        const auto auth = YarrowCLIAuth::load(YarrowCLIAuth::filePath());
        EXPECT_TRUE(auth.has_value());
        return YarrowClient(QUrl(auth->apiBase.value_or(QString())), auth->token, std::move(session));
    }

    // A body that is not a JSON object gives an empty object here, which then differs from the
    // non-empty objects the tests expect.
    static QJsonObject bodyObject(const LoopbackHttpServer::Request& request)
    {
        return QJsonDocument::fromJson(request.body).object();
    }

    // Declared first so that the temporary home exists before SetUp() writes the login into it.
    velk::test::TempHome home;
    LoopbackHttpServer server;
};

TEST_F(YarrowClientTest, KeepsTheBasePathAndSendsOnlyItsHeaders)
{
    // The prefix has to survive, and a trailing slash must not lead to a double one: "/svc" and
    // "/svc/" both give /svc/api/cli/apps.
    const struct {
        const char* name;
        QString suffix;
        QByteArray expectedPath;
    } cases[] = {
        {"prefix", u"/svc"_s, "/svc/api/cli/apps"},
        {"prefix with trailing slash", u"/svc/"_s, "/svc/api/cli/apps"},
        {"no prefix", u""_s, "/api/cli/apps"},
    };
    server.replyWith(Reply::json(200, appListBody));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeLoginFile(server.url(c.suffix).toString(), u"tok-123"_s);
        // The template argument names the record to decode, and the empty braces are the query.
        // The temporary client lives until the end of this full expression and so outlasts the
        // wait.
        const auto result = QCoro::waitFor(makeClient().send<YarrowAppList>(u"GET"_s, u"/api/cli/apps"_s, {}));
        ASSERT_TRUE(result.has_value()) << result.error().message.toStdString();
        ASSERT_EQ(result->apps.size(), 1);
        EXPECT_EQ(result->apps[0].slug, u"velk"_s);

        const auto request = server.requests().last();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.path, c.expectedPath);
        EXPECT_FALSE(request.query.has_value()) << "an empty query must not leave a '?'";
        EXPECT_EQ(request.header("Authorization"), "Bearer tok-123");
        EXPECT_EQ(request.header("Accept"), "application/json");
        EXPECT_FALSE(request.hasHeader("Content-Type"));
        EXPECT_TRUE(request.body.isEmpty());
    }
}

TEST_F(YarrowClientTest, EncodesQueryItemsAndSendsABodyWithItsContentType)
{
    server.replyWith(Reply::json(200, R"({"queued":2,"repositories":["a/b","c/d"]})"));
    const YarrowClient client = makeClient();
    // The value contains a space and the characters + & = #, which have a meaning of their own in
    // a URL. It has to come back from the server's parser as one unchanged item.
    const YarrowQuery query{{u"app"_s, u"a b+c&d=e#f"_s}, {u"limit"_s, u"20"_s}};

    const auto all = QCoro::waitFor(client.send<YarrowChangesSyncResult, YarrowClient::Body>(
        u"POST"_s, u"/api/cli/changes/sync"_s, query, YarrowClient::Body{}));
    ASSERT_TRUE(all.has_value()) << all.error().message.toStdString();
    EXPECT_EQ(all->queued, 2);

    auto request = server.requests().last();
    EXPECT_EQ(request.method, "POST");
    const auto items = request.queryItems();
    EXPECT_EQ(std::set(items.cbegin(), items.cend()),
              (std::set<std::pair<QString, QString>>{{u"app"_s, u"a b+c&d=e#f"_s}, {u"limit"_s, u"20"_s}}));
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    // Compared byte for byte: the unset repository is omitted, not written as null.
    EXPECT_EQ(request.body, "{}");

    const auto one = QCoro::waitFor(client.send<YarrowChangesSyncResult, YarrowClient::Body>(
        u"POST"_s, u"/api/cli/changes/sync"_s, query, YarrowClient::Body{u"a/b"_s}));
    ASSERT_TRUE(one.has_value());
    // The earlier request was a copy, so it has to be fetched again after the second send.
    request = server.requests().last();
    EXPECT_EQ(bodyObject(request), (QJsonObject{{u"repository"_s, u"a/b"_s}}));
}

TEST_F(YarrowClientTest, MapsEveryStatusAndRecordsTheRateLimitOfEachResponse)
{
    const QDateTime resetAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    // The two header names differ in letter case, and both have to be recognised. The reset value
    // is in seconds since the epoch and corresponds to resetAt above.
    const LoopbackHttpServer::Headers limits{{"X-RateLimit-Remaining", "41"}, {"x-ratelimit-reset", "1700000000"}};
    // The 401 outranks whatever its body says. A 402 means missing credits only with exactly that
    // code; other codes, including the same word in capitals, give an http error with the
    // envelope's message. Without a readable envelope the message falls back to the status, such
    // as "HTTP 402".
    const struct {
        const char* name;
        int status;
        QByteArray body;
        YarrowClientError expected;
    } cases[] = {
        {"401 ignores its body", 401, R"({"error":{"code":"insufficient_ai_credits","message":"m"}})",
         YarrowClientError::unauthorized()},
        {"402 with the credits code", 402, R"({"error":{"code":"insufficient_ai_credits","message":"Top up"}})",
         YarrowClientError::insufficientAICredits()},
        {"402 with another code", 402, R"({"error":{"code":"plan_limit","message":"Upgrade your plan"}})",
         YarrowClientError::http(402, u"Upgrade your plan"_s)},
        {"402 with a code in other letters", 402,
         R"({"error":{"code":"INSUFFICIENT_AI_CREDITS","message":"Top up"}})",
         YarrowClientError::http(402, u"Top up"_s)},
        {"402 without an envelope", 402, "payment required", YarrowClientError::http(402, u"HTTP 402"_s)},
        {"404 with an envelope and extra details", 404,
         R"({"error":{"code":"not_found","message":"No such app","details":{"slug":"x"}}})",
         YarrowClientError::http(404, u"No such app"_s)},
        {"500 with an HTML page", 500, "<html><body><h1>Internal Server Error</h1></body></html>",
         YarrowClientError::http(500, u"HTTP 500"_s)},
        {"redirect", 302, "", YarrowClientError::http(302, u"HTTP 302"_s)},
    };
    const YarrowClient client = makeClient();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = Reply::json(c.status, c.body, limits);
        // Gives the redirect a target. Without one there would be nothing to follow, and the
        // request count below would prove little.
        if (c.status == 302)
            reply.headers.emplaceBack("Location", "/elsewhere");
        server.replyWith(reply);
        const qsizetype before = server.requests().size();

        const auto result = QCoro::waitFor(client.send<YarrowAppList>(u"GET"_s, u"/api/cli/apps"_s, {}));
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), c.expected);
        // The reading is taken from error answers as well, not just from successful ones.
        EXPECT_EQ(client.lastRateLimit(), (RateLimitState{41, resetAt}));
        EXPECT_EQ(server.requests().size(), before + 1) << "sent once, never retried or redirected";
    }
}

TEST_F(YarrowClientTest, RedirectsAreNeverFollowedSoTheTokenStaysWithTheService)
{
    // This second server would answer with a valid list, so a followed redirect would show up
    // twice: as a successful result and as a request recorded here.
    LoopbackHttpServer elsewhere;
    elsewhere.replyWith(Reply::json(200, appListBody));
    auto redirect = Reply::json(307, {});
    redirect.headers.emplaceBack("Location", elsewhere.url(u"/api/cli/apps"_s).toEncoded());
    server.replyWith(redirect);

    const auto result = QCoro::waitFor(makeClient().send<YarrowAppList>(u"GET"_s, u"/api/cli/apps"_s, {}));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), YarrowClientError::http(307, u"HTTP 307"_s));
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(YarrowClientTest, AnUndecodableSuccessBodyIsLoggedOnceAndFailsWithDecode)
{
    // Three kinds of bad body: valid JSON with a wrong field, nothing at all, and text that is not
    // JSON. The message is compared only for the first, where it names the place in the document;
    // an empty description skips that check.
    const struct {
        const char* name;
        int status;
        QByteArray body;
        QString expectedDescription;
    } cases[] = {
        {"app without a UUID", 200, R"({"apps":[{"id":"nope","slug":"s","name":"n"}]})",
         u"apps[0].id: expected a UUID string"_s},
        {"empty 204", 204, "", {}},
        {"HTML", 200, "<html></html>", {}},
    };
    const YarrowClient client = makeClient();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.replyWith(Reply::json(c.status, c.body, {{"x-ratelimit-remaining", "3"}}));
        // Created inside the loop so that it holds the lines of this case only.
        velk::test::LogCapture log{nullptr, velk::test::LogCapture::Tags::with};

        const auto result = QCoro::waitFor(client.send<YarrowAppList>(u"GET"_s, u"/api/cli/apps"_s, {{u"app"_s, u"x"_s}}));
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, YarrowClientError::Kind::decode);
        if (!c.expectedDescription.isEmpty()) {
            EXPECT_EQ(result.error().message, c.expectedDescription);
        }
        ASSERT_EQ(log.lines().size(), 1);
        // The request carried app=x in its query, but the logged path leaves the query out.
        EXPECT_EQ(log.lines()[0], u"[Yarrow] decode failed for YarrowAppList at /api/cli/apps: "_s + result.error().message);
        // The headers are read even though the body could not be decoded. Only the remaining count
        // was sent, so the reset time is absent.
        EXPECT_EQ(client.lastRateLimit(), (RateLimitState{3, std::nullopt}));
    }
}

TEST_F(YarrowClientTest, TransportFailuresLeaveTheLastRateLimitInPlace)
{
    // The same client makes all three calls, because the test follows how its stored reading
    // changes: set to 7, kept through a reset, then replaced.
    const YarrowClient client = makeClient();
    server.replyWith(Reply::json(200, appListBody, {{"x-ratelimit-remaining", "7"}}));
    ASSERT_TRUE(QCoro::waitFor(client.send<YarrowAppList>(u"GET"_s, u"/api/cli/apps"_s, {})).has_value());

    server.replyWith(Reply::reset());
    const auto reset = QCoro::waitFor(client.send<YarrowAppList>(u"GET"_s, u"/api/cli/apps"_s, {}));
    ASSERT_FALSE(reset.has_value());
    EXPECT_EQ(reset.error().kind, YarrowClientError::Kind::transport);
    EXPECT_EQ(client.lastRateLimit(), (RateLimitState{7, std::nullopt}));

    // A response without the headers still replaces the reading, with both members absent.
    server.replyWith(Reply::json(200, appListBody));
    ASSERT_TRUE(QCoro::waitFor(client.send<YarrowAppList>(u"GET"_s, u"/api/cli/apps"_s, {})).has_value());
    // This differs from having no reading: the optional holds a state whose members are absent. An
    // empty optional would not compare equal.
    EXPECT_EQ(client.lastRateLimit(), RateLimitState{});
}

TEST_F(YarrowClientTest, ReadsAnAnswerHoweverHttpFramesIt)
{
    const QByteArray body = appListBody;
    // Ends after a header line without the blank line that closes the head, so that each case can
    // add its own headers first.
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nx-ratelimit-remaining: 4\r\n";
    // Chunk sizes are hexadecimal: the first 10 bytes are announced as "a", the other 74 as "4a",
    // and a chunk of size 0 ends the body before the trailer. With neither a length nor chunks,
    // the closing connection marks the end. In the last case the 100 answer has to be skipped and
    // the 200 after it used.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"length given", head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body},
        {"until the connection closes", head + "\r\n" + body},
        {"in chunks, with an extension and a trailer",
         head + "Transfer-Encoding: chunked\r\n\r\n" + QByteArray::number(10, 16) + ";note=x\r\n" + body.left(10)
             + "\r\n" + QByteArray::number(body.size() - 10, 16) + "\r\n" + body.mid(10) + "\r\n0\r\nX-Done: 1\r\n\r\n"},
        {"after an interim answer, with bare line feeds",
         "HTTP/1.1 100 Continue\n\nHTTP/1.1 200 OK\nx-ratelimit-remaining: 4\nContent-Length: "
             + QByteArray::number(body.size()) + "\n\n" + body},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.replyWith(Reply::raw(c.bytes));
        // A new client for each case, so that a reading of 4 left by an earlier case cannot
        // satisfy the check below.
        const YarrowClient client = makeClient();
        const auto result = QCoro::waitFor(client.send<YarrowAppList>(u"GET"_s, u"/api/cli/apps"_s, {}));
        ASSERT_TRUE(result.has_value()) << result.error().message.toStdString();
        ASSERT_EQ(result->apps.size(), 1);
        EXPECT_EQ(client.lastRateLimit()->remaining, 4);
    }
}

TEST_F(YarrowClientTest, APostWhoseConnectionResetsIsNotSentAgain)
{
    // A server that would accept the second copy: the client must never send one.
    server.setHandler([](const LoopbackHttpServer::Request& request) {
        // Index 0 is the first request. A repeated one would receive a valid 201 and turn the
        // result into a success, which the assertion below rejects.
        return request.index == 0 ? Reply::reset() : Reply::json(201, R"({"queued":1,"repositories":[]})");
    });
    const YarrowClient client = makeClient();
    // Built while the test runs; a process id of 4711 would give "velk/4711". The same string is
    // later compared with the body the server recorded.
    const QString repository = QString::fromLatin1(QByteArray("velk/") + QByteArray::number(qint64(::getpid())));
    auto exchange = client.syncChanges(u"velk"_s.repeated(2), repository);
    const auto result = QCoro::waitFor(exchange);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, YarrowClientError::Kind::transport);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(bodyObject(server.requests()[0]), (QJsonObject{{u"repository"_s, repository}}));
}

TEST_F(YarrowClientTest, AnswersAreHandledOffTheCallersThreadAndDeliveredOnIt)
{
    // The log serves as a probe. The bad body forces a decode failure, and the thread that logs
    // its line shows where the answer was handled.
    velk::test::LogCapture log{nullptr, velk::test::LogCapture::Tags::with};
    server.replyWith(Reply::json(200, R"({"apps":"not a list"})"));
    const YarrowClient client = makeClient();
    QThread* const caller = QThread::currentThread();
    QThread* resumedOn = nullptr;
    // Named: the coroutine reads its captures through the closure after its first suspension.
    const auto awaitApps = [&]() -> QCoro::Task<void> {
        auto exchange = client.apps();
        const auto apps = co_await exchange;
        EXPECT_FALSE(apps.has_value());
        // Runs after the co_await has resumed, so it records the thread on which the result is
        // delivered to the caller.
        resumedOn = QThread::currentThread();
    };
    auto task = awaitApps();
    QCoro::waitFor(task);
    EXPECT_EQ(resumedOn, caller);
    ASSERT_EQ(log.threads().size(), 1);
    EXPECT_NE(log.threads()[0], caller) << "the decode failure was logged on the caller's thread";
}

TEST_F(YarrowClientTest, ARefusedConnectionIsATransportError)
{
    QUrl closed;
    {
        // The server listens just long enough to give a URL with a real port. Once the scope ends
        // nothing listens there, and the connection is refused. The URL must be taken before that.
        LoopbackHttpServer gone;
        closed = gone.url(u"/svc"_s);
    }
    writeLoginFile(closed.toString(), u"tok-123"_s);
    const YarrowClient client = makeClient();

    const auto result = QCoro::waitFor(client.send<YarrowAppList>(u"GET"_s, u"/api/cli/apps"_s, {}));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, YarrowClientError::Kind::transport);
    // The exact network code is kept in the error, so a refused connection can be told apart from
    // a timeout, which has the same kind.
    EXPECT_EQ(result.error().transportCode, QNetworkReply::ConnectionRefusedError);
    EXPECT_FALSE(client.lastRateLimit().has_value());
}

TEST_F(YarrowClientTest, AStalledOrCrawlingServerTimesOut)
{
    // Leading spaces are valid JSON, so only slowness can make this answer fail. They bring the
    // body to 284 bytes; at one byte every 20 ms that takes about 5.7 seconds, far beyond the 300
    // ms allowed for the exchange.
    auto crawl = Reply::json(200, QByteArray(200, ' ') + appListBody);
    crawl.trickleBytes = 1;
    crawl.interval = 20ms;
    // Each case sets one limit short and the other to 30 seconds, so it is clear which one ends
    // the call. In the crawl the gaps of 20 ms stay far below the wait for data, so only the limit
    // on the whole exchange can run out.
    const struct {
        const char* name;
        YarrowSession::Timeouts timeouts;
        Reply reply;
    } cases[] = {
        {"no answer at all: the wait for data runs out", {200ms, 30s}, Reply::stall()},
        {"a byte now and then: the whole exchange runs out", {30s, 300ms}, crawl},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.replyWith(c.reply);
        const YarrowClient client = makeClient(std::make_shared<YarrowSession>(c.timeouts));

        const auto result = QCoro::waitFor(client.send<YarrowAppList>(u"GET"_s, u"/api/cli/apps"_s, {}));
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, YarrowClientError::Kind::transport);
        EXPECT_EQ(result.error().transportCode, QNetworkReply::TimeoutError);
        EXPECT_FALSE(client.lastRateLimit().has_value());
    }
}

TEST_F(YarrowClientTest, TwoRequestsInFlightAndTheResponseHandledLastWins)
{
    // A stalled request is recorded but left open until respond() is called with its index, which
    // lets the test choose the order of the answers.
    server.replyWith(Reply::stall());
    const YarrowClient client = makeClient();
    auto changes = client.send<YarrowChangesListEnvelope>(u"GET"_s, u"/api/cli/changes"_s, {{u"app"_s, u"velk"_s}});
    auto settings = client.send<YarrowChangesViewSettings>(u"GET"_s, u"/api/cli/changes/view-settings"_s,
                                                           {{u"app"_s, u"velk"_s}});
    ASSERT_TRUE(velk::test::waitUntil([&] { return server.requests().size() == 2; }))
        << "both requests reach the server before either is answered";
    // The order of arrival is not fixed, so the index is looked up by path. The settings path ends
    // in "/view-settings" and cannot match.
    const int changesIndex = server.requests()[0].path.endsWith("/changes") ? 0 : 1;
    const int settingsIndex = 1 - changesIndex;

    server.respond(settingsIndex,
                   Reply::json(200, R"({"effective":{"visible_columns":["open"],"new_hours":12,"stale_days":5}})",
                               {{"x-ratelimit-remaining", "2"}}));
    // Completes while the other request is still unanswered, so one pending call must not hold up
    // another.
    const auto settingsResult = QCoro::waitFor(settings);
    ASSERT_TRUE(settingsResult.has_value());
    EXPECT_EQ(client.lastRateLimit()->remaining, 2);

    server.respond(changesIndex, Reply::json(200, R"({"pull_requests":[],"feature_tags":[]})",
                                             {{"x-ratelimit-remaining", "1"}}));
    const auto changesResult = QCoro::waitFor(changes);
    ASSERT_TRUE(changesResult.has_value());
    // The changes request was started first but answered last, and its value is the one that
    // remains: the order of handling counts, not the order of sending.
    EXPECT_EQ(client.lastRateLimit()->remaining, 1);
}

TEST_F(YarrowClientTest, RefusesBeforeSendingAnything)
{
    // An empty token is reported as a missing key; one containing line breaks as unauthorized,
    // since a line break would end the header and start another. A host with a space is a bad URL.
    // The last two have valid URLs but neither https nor a loopback host, so the token is
    // withheld.
    const struct {
        const char* name;
        QString apiBase;
        QString token;
        YarrowClientError expected;
    } cases[] = {
        {"empty token", {}, u""_s, YarrowClientError::missingKey()},
        {"token with the login file's trailing newline", {}, u"tok-123\n"_s, YarrowClientError::unauthorized()},
        {"token that would inject a header", {}, u"tok\r\nX-Evil: 1"_s, YarrowClientError::unauthorized()},
        {"invalid base URL", u"http://exa mple.com"_s, u"tok"_s, YarrowClientError::http(0, u"bad URL"_s)},
        {"plain http to another host", u"http://yarrow.example"_s, u"tok"_s,
         YarrowClientError::transport(QNetworkReply::ProtocolUnknownError,
                                      u"The token is only sent over https or to this machine."_s)},
        {"a file URL", u"file:///etc"_s, u"tok"_s,
         YarrowClientError::transport(QNetworkReply::ProtocolUnknownError,
                                      u"The token is only sent over https or to this machine."_s)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null apiBase, written {} in the table, stands for the working server. The token cases
        // use it, so a request that was sent after all would be recorded there.
        const QUrl base = c.apiBase.isNull() ? server.url(u"/svc"_s) : QUrl(c.apiBase);
        // Built directly from URL and token, without the login file, so that each value reaches
        // the client exactly as written in the table.
        const YarrowClient client(base, c.token);

        const auto result = QCoro::waitFor(client.send<YarrowAppList>(u"GET"_s, u"/api/cli/apps"_s, {}));
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), c.expected);
        EXPECT_FALSE(client.lastRateLimit().has_value());
    }
    // One check after the loop is enough, because the server keeps every request it receives.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(YarrowClientTest, ATokenReadWithItsNewlineFromTheLoginFileIsRefused)
{
    // The newline is written as an escape in the JSON and comes back on loading. The refusal shows
    // that it is not trimmed on the way: a trimmed token would have been sent to the server.
    writeLoginFile(server.url(u"/svc"_s).toString(), u"tok-123\n"_s);
    const auto result = QCoro::waitFor(makeClient().send<YarrowAppList>(u"GET"_s, u"/api/cli/apps"_s, {}));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), YarrowClientError::unauthorized());
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
