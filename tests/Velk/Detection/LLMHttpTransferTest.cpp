/*
 * Runs HTTP exchanges against a loopback server whose replies are scripted to stall, reset,
 * trickle or lie about their length, and checks how each one ends. Two ways in are covered: line
 * mode, where a transfer object signals each line and then its end, and fetch, a coroutine that
 * yields either a response or a failure. Both need a running event loop, which the two helpers
 * provide while they wait. The server's record of requests shows what was really sent, and so
 * proves that nothing is repeated or redirected.
 */
#include <Velk/Detection/LLMHttpTransfer.h>

#include <support/LoopbackHttpServer.h>
#include <support/RefusedPort.h>
#include <support/WaitUntil.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk {
namespace {

using test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

// In order: the longest silence, the longest whole exchange, the largest body and the longest
// line. They are small so that each limit is reached quickly, and far enough apart that a test can
// hit one without touching the others.
HttpLimits shortLimits()
{
    return HttpLimits{500ms, 3s, 64 * 1024, 1024};
}

// Runs one exchange in line mode and collects what it handed out.
struct LineRun {
    // Lines come without their newline, and an empty line is kept as an empty entry.
    QList<QByteArray> lines;
    std::optional<int> status;
    std::optional<HttpFailure> failure;
};

LineRun runLines(const QUrl& url, HttpLimits limits = shortLimits())
{
    LineRun run;
    auto* transfer = new LLMHttpTransfer(HttpRequest{"GET", url, {}, {}}, limits,
                                         LLMHttpTransfer::Mode::lines);
    QObject::connect(transfer, &LLMHttpTransfer::lineReceived, transfer,
                     [&run](const QByteArray& line) { run.lines.append(line); });
    QSignalSpy ended(transfer, &LLMHttpTransfer::ended);
    // This wait is longer than the three seconds a whole exchange may take by default, so the
    // transfer's own limit ends a hanging exchange before the spy gives up.
    EXPECT_TRUE(ended.wait(10000));
    // Status and failure are copied out before the transfer is scheduled for deletion, so the
    // result does not depend on its lifetime.
    run.status = transfer->status();
    run.failure = transfer->failure();
    transfer->deleteLater();
    return run;
}

Expected<HttpResponse, HttpFailure> fetch(const QUrl& url, HttpLimits limits = shortLimits())
{
    // QCoro::waitFor runs a nested event loop until the coroutine finishes, which lets a test read
    // the result like that of a plain call.
    return QCoro::waitFor(LLMHttpTransfer::fetch(HttpRequest{"GET", url, {}, {}}, limits));
}

TEST(LLMHttpTransfer, HandsOutLinesAsTheyArriveWhateverTheChunking)
{
    LoopbackHttpServer server;
    // Each numbered line takes 8 bytes with its newline, so pieces of 3 bytes cut through the
    // lines. The text also has an empty line, and a last line without a newline, which is handed
    // out when the body ends.
    Reply reply = Reply::json(200, "{\"n\":1}\n{\"n\":2}\n\n{\"n\":3}");
    reply.trickleBytes = 3;
    reply.interval = 1ms;
    server.replyWith(reply);

    const LineRun run = runLines(server.url(u"/stream"_s));

    EXPECT_EQ(run.failure, std::nullopt);
    EXPECT_EQ(run.status, 200);
    EXPECT_EQ(run.lines, (QList<QByteArray>{"{\"n\":1}", "{\"n\":2}", "", "{\"n\":3}"}));
}

TEST(LLMHttpTransfer, EndsEveryBadExchangeWithItsFailure)
{
    struct Case {
        const char* name;
        Reply reply;
        HttpFailure::Kind kind;
    };
    // 10000 lines of 8 bytes make 80000 bytes, above the 65536 allowed, while each line stays far
    // below 1024. At 1024 bytes every 5 ms the limit is passed after about a third of a second,
    // well before the time limits.
    Reply endless = Reply::json(200, QByteArray("{\"n\":1}\n").repeated(10000));
    endless.trickleBytes = 1024;
    endless.interval = 5ms;
    Reply trickling = Reply::json(200, "{\"slow\":true}\n");
    trickling.trickleBytes = 1;
    trickling.interval = 100ms;
    // Announces 1000 bytes but sends 8, so the close comes in the middle of the body although the
    // last line is complete.
    Reply cutShort = Reply::json(200, "{\"n\":1}\n");
    cutShort.headers.emplaceBack("Content-Length", "1000");
    // The 4096 bytes of the long line hold no newline and fit the body limit of 65536, so it is
    // the line limit of 1024 that stops them.
    const Case cases[] = {
        {"stall before the head", Reply::stall(), HttpFailure::Kind::timedOut},
        {"reset before the head", Reply::reset(), HttpFailure::Kind::transport},
        {"connection closed mid-body", cutShort, HttpFailure::Kind::transport},
        {"a line longer than the limit", Reply::json(200, QByteArray(4096, 'a')), HttpFailure::Kind::tooLarge},
        {"a body longer than the limit", endless, HttpFailure::Kind::tooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server;
        server.replyWith(c.reply);
        const LineRun run = runLines(server.url(u"/x"_s));
        ASSERT_TRUE(run.failure.has_value());
        EXPECT_EQ(run.failure->kind, c.kind);
    }

    // Data that keeps coming, but slowly, is stopped by the limit on the whole exchange.
    LoopbackHttpServer server;
    server.replyWith(trickling);
    // The 14 bytes come 100 ms apart and would take over a second. Each gap is well under the 1 s
    // of silence allowed, so only the 300 ms for the whole exchange can end it.
    const LineRun slow = runLines(server.url(u"/x"_s), HttpLimits{1s, 300ms, 1024, 1024});
    ASSERT_TRUE(slow.failure.has_value());
    EXPECT_EQ(slow.failure->kind, HttpFailure::Kind::timedOut);
}

TEST(LLMHttpTransfer, FetchKeepsTheBodyAndRefusesALongOne)
{
    LoopbackHttpServer server;
    server.setHandler([](const LoopbackHttpServer::Request& request) {
        if (request.path == "/big")
            return Reply::json(200, QByteArray(64 * 1024 + 1, 'b'));
        return Reply::json(404, R"({"error":"nope"})");
    });

    const auto notFound = fetch(server.url(u"/small"_s));
    // An error status is still a complete response: the caller gets status and body, and a failure
    // is kept for exchanges that broke off.
    ASSERT_TRUE(notFound.has_value());
    EXPECT_EQ(notFound->status, 404);
    EXPECT_EQ(notFound->body, QByteArray(R"({"error":"nope"})"));

    const auto big = fetch(server.url(u"/big"_s));
    ASSERT_FALSE(big.has_value());
    EXPECT_EQ(big.error().kind, HttpFailure::Kind::tooLarge);
}

TEST(LLMHttpTransfer, NeverFollowsARedirect)
{
    LoopbackHttpServer server;
    server.setHandler([&server](const LoopbackHttpServer::Request& request) {
        // The target is on the same server, so a redirect that was followed would appear as a
        // second request and turn the 302 into a 200.
        if (request.path == "/moved")
            return Reply::json(302, {}, {{"Location", server.url(u"/target"_s).toEncoded()}});
        return Reply::json(200, "{}");
    });

    const auto response = fetch(server.url(u"/moved"_s));

    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->status, 302);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().at(0).path, QByteArray("/moved"));
}

TEST(LLMHttpTransfer, SendsEachRequestOnceWhateverBecomesOfTheConnection)
{
    const struct {
        const char* name;
        Reply reply;
        // Absent: the exchange ends without a failure and without a status (not HTTP).
        std::optional<HttpFailure::Kind> failure;
    } cases[] = {
        {"reset", Reply::reset(), HttpFailure::Kind::transport},
        {"closed without a word", Reply::raw({}), HttpFailure::Kind::transport},
        {"not HTTP", Reply::raw("SSH-2.0-OpenSSH_9.2p1\r\n"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case starts the request index at 0 again, which the handler relies
        // on to give the bad reply first.
        LoopbackHttpServer server;
        // The second copy would be answered: it must never be sent.
        server.setHandler([&c](const LoopbackHttpServer::Request& request) {
            return request.index == 0 ? c.reply : Reply::json(201, R"({"id":"run-1"})");
        });
        // A POST may start something on the server, so a silent second copy could start it twice.
        HttpRequest request{"POST", server.url(u"/api/runners/r/runs"_s), {{"Content-Type", "application/json"}},
                            QByteArray(R"({"input":{"text":"hi"}})")};
        const auto response = QCoro::waitFor(LLMHttpTransfer::fetch(std::move(request), shortLimits()));
        if (c.failure) {
            ASSERT_FALSE(response.has_value());
            EXPECT_EQ(response.error().kind, *c.failure);
        } else {
            ASSERT_TRUE(response.has_value());
            // Callers have to expect a response without a status; having a response does not mean
            // the server spoke HTTP.
            EXPECT_EQ(response->status, std::nullopt);
        }
        EXPECT_EQ(server.requests().size(), 1);
    }
}

TEST(LLMHttpTransfer, ARefusedConnectionIsATransportFailure)
{
    const test::RefusedPort refused;
    const auto response = fetch(QUrl(refused.url() + u"/api/tags"_s));

    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error().kind, HttpFailure::Kind::transport);
}

TEST(LLMHttpTransfer, CancellingAbortsTheExchangeInFlightAndAnyLaterOne)
{
    LoopbackHttpServer server;
    server.replyWith(Reply::stall());
    auto cancellation = std::make_shared<HttpCancellation>();
    // The limits of ten seconds keep a timeout from ending the stalled exchange before the
    // cancellation does.
    auto task = LLMHttpTransfer::fetch(HttpRequest{"GET", server.url(u"/x"_s), {}, {}},
                                       HttpLimits{10s, 10s, 1024, 1024}, cancellation);
    QSignalSpy received(&server, &LoopbackHttpServer::requestReceived);
    // Cancelling only once the request has reached the server makes sure that an exchange in
    // flight is aborted, not one that has yet to start.
    ASSERT_TRUE(received.wait());

    cancellation->cancel();
    const auto response = QCoro::waitFor(task);

    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error().kind, HttpFailure::Kind::cancelled);
    // The abort has to close the socket as well as finish the task; the server notices that a
    // little later, hence the wait.
    EXPECT_TRUE(test::waitUntil([&server] { return !server.isConnectionOpen(0); }));

    const auto later = QCoro::waitFor(LLMHttpTransfer::fetch(
        HttpRequest{"GET", server.url(u"/x"_s), {}, {}}, shortLimits(), cancellation));
    ASSERT_FALSE(later.has_value());
    EXPECT_EQ(later.error().kind, HttpFailure::Kind::cancelled);
    // The cancellation stays in force, so the later fetch failed without sending its request: the
    // server still counts only the first.
    EXPECT_EQ(server.requests().size(), 1);
}

} // namespace
} // namespace velk
