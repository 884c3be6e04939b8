/*
 * Exercises the model list and the model download of OllamaLLM against a fake HTTP server, and
 * checks what the caller hears, what the server was asked and what was logged. A download test
 * typically routes a canned reply for /api/pull, starts the pull, collects the stream's signals in
 * a PullRun and spins the event loop until the stream has ended. The signals must be connected
 * before the loop turns, or early ones are lost. Server, backend and log capture belong to the
 * fixture, so each test starts with no recorded requests and no log lines.
 */
#include <support/LogCapture.h>

#include <Velk/Detection/OllamaLLM.h>

#include <support/FakeOllamaServer.h>
#include <support/WaitUntil.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk {
namespace {

using test::FakeOllamaServer;
using Reply = FakeOllamaServer::Reply;

// Keeps the cases with a silent server brief. A download may run for 5s in all but may stay quiet
// for only 1s of it.
OllamaLimits shortLimits()
{
    OllamaLimits limits;
    limits.probe = 500ms;
    limits.pull.idle = 1s;
    limits.pull.total = 5s;
    return limits;
}

// Everything a download stream reported, in order.
struct PullRun {
    QList<PullProgress> progress;
    bool finished = false;
    // Empty unless the stream failed, so a test must check it before reading the value.
    std::optional<OllamaFailure> failure;

    bool ended() const { return finished || failure.has_value(); }
};

// The stream serves as the context object too, so the connections vanish with it. The lambdas hold
// a reference to the run, which therefore has to outlive the stream.
void follow(OllamaPullStream& stream, PullRun& run)
{
    QObject::connect(&stream, &OllamaPullStream::progressReceived, &stream,
                     [&run](const PullProgress& progress) { run.progress.append(progress); });
    QObject::connect(&stream, &OllamaPullStream::finished, &stream, [&run] { run.finished = true; });
    QObject::connect(&stream, &OllamaPullStream::failed, &stream,
                     [&run](const OllamaFailure& failure) { run.failure = failure; });
}

// Starts a download and returns once it has finished or failed. The run is declared before the
// stream so that it is destroyed after it. The wait uses EXPECT_TRUE because gtest's ASSERT macros
// do not compile in a function that returns a value; after a timeout the run comes back with
// ended() still false.
PullRun pullToTheEnd(OllamaLLM& ollama, const QString& name)
{
    PullRun run;
    const std::unique_ptr<OllamaPullStream> stream = ollama.pull(name);
    follow(*stream, run);
    EXPECT_TRUE(test::waitUntil([&run] { return run.ended(); }));
    // Nothing may follow the end.
    QCoreApplication::processEvents();
    return run;
}

// Builds a body of newline-terminated lines, the last one included: "a" and "b" give "a\nb\n".
QByteArray lines(std::initializer_list<const char*> texts)
{
    QByteArray body;
    for (const char* text : texts)
        body.append(text).append('\n');
    return body;
}

class OllamaPullTest : public ::testing::Test {
protected:
    // Declared first because the backend below takes its address from it on construction.
    FakeOllamaServer server;
    OllamaLLM ollama{server.baseUrl(), u"llama3.2:1b"_s, shortLimits()};
    test::LogCapture log{"velk.detection"};
};

// The list is passed on as sent, neither sorted nor made unique: qwen2.5:3b is sent twice and
// comes back twice. One call costs one GET.
TEST_F(OllamaPullTest, ModelNamesComeInTheServersOrderDuplicatesAndAll)
{
    server.setModels({u"qwen2.5:3b"_s, u"llama3.2:1b"_s, u"qwen2.5:3b"_s});

    EXPECT_EQ(QCoro::waitFor(ollama.listModels()), (QStringList{u"qwen2.5:3b"_s, u"llama3.2:1b"_s, u"qwen2.5:3b"_s}));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, QByteArray("GET"));
    EXPECT_EQ(requests[0].target, QByteArray("/api/tags"));
}

// The list is all or nothing. In "entry without name" the first entry is fine, yet the second one
// empties the whole result. Only status 200 counts, so 201 with a good body gives nothing either.
TEST_F(OllamaPullTest, AnyDoubtfulModelListIsEmpty)
{
    const std::pair<const char*, Reply> cases[] = {
        {"no models", Reply::json(200, R"({"models":[]})")},
        {"no models member", Reply::json(200, R"({"tags":[{"name":"a"}]})")},
        {"entry without name", Reply::json(200, R"({"models":[{"name":"a"},{"model":"b"}]})")},
        {"name not text", Reply::json(200, R"({"models":[{"name":7}]})")},
        {"status 201", Reply::json(201, R"({"models":[{"name":"a"}]})")},
        {"not JSON", Reply::json(200, "models: a, b")},
        {"never answers", Reply::stall()},
        {"reset", Reply::reset()},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        server.route("GET", "/api/tags", reply);
        EXPECT_EQ(QCoro::waitFor(ollama.listModels()), QStringList());
        // The list is not a probe.
        EXPECT_TRUE(ollama.lastReachable());
    }

    OllamaLLM unusable(u"no url"_s, u"m"_s, shortLimits());
    // Counted here because the cases above have already sent requests.
    const qsizetype sent = server.requests().size();
    EXPECT_EQ(QCoro::waitFor(unusable.listModels()), QStringList());
    EXPECT_EQ(server.requests().size(), sent);
}

// Of the eight lines sent, four become progress. The ones dropped without ending the download are
// the text that is not JSON, the object without a status, the total given as a string and the
// fractional completed count. The success line is reported as progress and also ends the stream.
TEST_F(OllamaPullTest, ADownloadReportsProgressUntilTheServerReportsSuccess)
{
    Reply stream = Reply::json(
        200,
        lines({R"({"status":"pulling manifest"})",
               R"({"status":"pulling 5ee4f07cdb9b","digest":"sha256:5ee4","total":8589934592,"completed":241970})",
               "this is not JSON", "{}", R"({"status":"pulling 5ee4f07cdb9b","total":"8589934592","completed":1})",
               R"({"status":"pulling 5ee4f07cdb9b","total":8589934592,"completed":1.5})",
               R"({"status":"verifying sha256 digest"})", R"({"status":"success"})"}),
        {{"Content-Type", "application/x-ndjson"}});
    // Five bytes at a time split every line over several reads, so the client has to join the
    // pieces before it can parse one.
    stream.trickleBytes = 5;
    stream.interval = 1ms;
    server.route("POST", "/api/pull", stream);

    const PullRun run = pullToTheEnd(ollama, u"llama3.2:1b"_s);

    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.failure, std::nullopt);
    // The total is 2 to the power of 33, more than 32 bits can hold, hence the qint64.
    EXPECT_EQ(run.progress, (QList<PullProgress>{
                                {u"pulling manifest"_s, std::nullopt, std::nullopt},
                                {u"pulling 5ee4f07cdb9b"_s, 241970, qint64(8589934592)},
                                {u"verifying sha256 digest"_s, std::nullopt, std::nullopt},
                                {u"success"_s, std::nullopt, std::nullopt},
                            }));
    const auto pulls = server.requests("POST", "/api/pull");
    ASSERT_EQ(pulls.size(), 1);
    EXPECT_EQ(pulls[0].header("Content-Type"), QByteArray("application/json"));
    // Compared as a parsed object, so the order of the members in the body does not matter.
    EXPECT_EQ(QJsonDocument::fromJson(pulls[0].body).object(),
              (QJsonObject{{u"name"_s, u"llama3.2:1b"_s}, {u"stream"_s, true}}));
    EXPECT_EQ(log.lines(), QStringList{u"pull stream finished cleanly: llama3.2:1b"_s});
}

// The success line after the error must neither show up as progress nor turn the failure into a
// finish.
TEST_F(OllamaPullTest, AnErrorLineFailsTheDownloadAndNothingAfterItIsRead)
{
    server.route("POST", "/api/pull",
                 Reply::json(200, lines({R"({"status":"pulling manifest"})",
                                         R"({"error":"pull model manifest: file does not exist"})",
                                         R"({"status":"success"})"})));

    const PullRun run = pullToTheEnd(ollama, u"nope:1b"_s);

    EXPECT_EQ(run.progress, (QList<PullProgress>{{u"pulling manifest"_s, std::nullopt, std::nullopt}}));
    ASSERT_TRUE(run.failure.has_value());
    EXPECT_EQ(*run.failure, OllamaFailure(OllamaError::serverError(u"pull model manifest: file does not exist"_s)));
    EXPECT_EQ(describe(*run.failure), u"Ollama error: pull model manifest: file does not exist"_s);
    EXPECT_FALSE(run.finished);
    // Two lines are expected: one for the server's own message, one for the failure that ended the
    // stream.
    EXPECT_EQ(log.lines(), (QStringList{u"pull server error: pull model manifest: file does not exist"_s,
                                        u"pull caught error: Ollama error: pull model manifest: file does not exist"_s}));
}

// The failure carries the status alone; the "not found" text of the body appears neither in the
// description nor in the log.
TEST_F(OllamaPullTest, AnHttpErrorFailsTheDownloadWithItsStatus)
{
    server.route("POST", "/api/pull", Reply::json(404, R"({"error":"not found"})"));

    const PullRun run = pullToTheEnd(ollama, u"llama3.2:1b"_s);

    ASSERT_TRUE(run.failure.has_value());
    EXPECT_EQ(*run.failure, OllamaFailure(OllamaError::httpStatus(404)));
    EXPECT_EQ(describe(*run.failure), u"Ollama returned HTTP 404"_s);
    EXPECT_TRUE(run.progress.isEmpty());
    EXPECT_EQ(log.lines(), (QStringList{u"pull HTTP error: 404"_s, u"pull caught error: Ollama returned HTTP 404"_s}));
}

TEST_F(OllamaPullTest, ADownloadThatEndsWithoutSuccessFails)
{
    Reply cut = Reply::json(200, lines({R"({"status":"pulling manifest"})",
                                        R"({"status":"pulling 5ee4","total":100,"completed":40})"}));
    Reply reset = cut;
    // Promises far more bytes than the body holds, so the close of the connection breaks the reply
    // off instead of ending it.
    reset.headers.emplaceBack("Content-Length", "100000");
    const std::pair<const char*, Reply> cases[] = {{"reply closed mid-download", cut}, {"connection lost", reset}};
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        // The capture spans the whole test, so the first case's line would otherwise be counted in
        // the second.
        log.clear();
        server.route("POST", "/api/pull", reply);
        const PullRun run = pullToTheEnd(ollama, u"llama3.2:1b"_s);
        EXPECT_FALSE(run.finished);
        EXPECT_EQ(run.progress.size(), 2);
        ASSERT_TRUE(run.failure.has_value());
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().at(0).startsWith(u"pull caught error: "_s));
        EXPECT_FALSE(log.lines().at(0).contains(u"finished cleanly"_s));
    }
}

// The address has a space in its host. The failure still has to arrive after pull() has returned,
// since follow() connects only then.
TEST_F(OllamaPullTest, WithoutABaseURLTheDownloadFailsAtOnceAndSilently)
{
    OllamaLLM unusable(u"http:// nope"_s, u"m"_s, shortLimits());

    const PullRun run = pullToTheEnd(unusable, u"m"_s);

    ASSERT_TRUE(run.failure.has_value());
    EXPECT_EQ(describe(*run.failure), u"Ollama is not reachable"_s);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(OllamaPullTest, CancellingADownloadHangsUp)
{
    // Each line is 52 bytes, so the body is 104000 bytes. At 60 bytes every 10ms it would take
    // about 17s, which leaves the download well under way when it is cancelled.
    Reply slow = Reply::json(200, QByteArray(R"({"status":"pulling 5ee4","total":100,"completed":1})"
                                             "\n")
                                      .repeated(2000));
    slow.trickleBytes = 60;
    slow.interval = 10ms;
    server.route("POST", "/api/pull", slow);
    PullRun run;
    std::unique_ptr<OllamaPullStream> stream = ollama.pull(u"llama3.2:1b"_s);
    follow(*stream, run);
    ASSERT_TRUE(test::waitUntil([&run] { return run.progress.size() >= 2; }));

    stream->cancel();

    // Index 0 is the first connection of this test, the one that carries the download.
    EXPECT_TRUE(test::waitUntil([this] { return !server.http().isConnectionOpen(0); }));
    QCoreApplication::processEvents();
    // A cancelled stream reports neither finished nor failed; only the log tells of it.
    EXPECT_FALSE(run.ended());
    EXPECT_EQ(log.lines(), QStringList{u"pull caught error: The request was cancelled."_s});
}

} // namespace
} // namespace velk
