/*
 * Drives PemmicanLLM against a fake service and checks requests, results, availability and log
 * lines. A task takes two requests: a POST creates a run on the task's runner, and a GET reads
 * that run once. A failed run makes the backend unavailable, and it then sends no further task
 * until a probe succeeds; empty answers and cancelled summaries leave it available. The tests also
 * hold the backend to sending its key only where it may go and to keeping it out of the logs.
 */
#include <support/LogCapture.h>

#include <Velk/Detection/PemmicanLLM.h>

#include <support/FakePemmicanServer.h>
#include <support/RefusedPort.h>
#include <support/WaitUntil.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk {
namespace {

using test::FakePemmicanServer;
using Reply = FakePemmicanServer::Reply;

// The fake server is built with this key and answers requests that carry another one with 401.
const QString apiKey = u"pmk_live_7f3a9c21e4"_s;
// Each task has its own identifier, so the path of a request shows which runner was asked.
const QString detectRunner = u"0f8fad5b-d9cb-469f-a165-70867728950e"_s;
const QString summarizeRunner = u"7c9e6679-7425-40de-944b-e07fc1f90ae7"_s;
const QString suggestRunner = u"b3f1c8a2-5d4e-4f6a-9b7c-1e2d3f4a5b6c"_s;
const QString describeRunner = u"e1f2a3b4-c5d6-47e8-9f0a-1b2c3d4e5f60"_s;

// Filled by position: detect, summarize, suggest, describe. All four are strings, so a swapped
// pair would still compile.
PemmicanLLM::Runners runners()
{
    return {detectRunner, summarizeRunner, suggestRunner, describeRunner};
}

// Ends a probe or a silent run after half a second, which keeps the cases with a stalled reply
// short.
PemmicanLimits shortLimits()
{
    PemmicanLimits limits;
    limits.probe = 500ms;
    limits.request.idle = 500ms;
    limits.request.total = 2s;
    return limits;
}

// The stray spaces and the empty option are there on purpose: they show that question and options
// arrive untouched while the reasoning is trimmed.
QJsonObject detectOutput(bool waiting, const QString& kind)
{
    return QJsonObject{
        {u"isWaitingForInput"_s, waiting},
        {u"kind"_s, kind},
        {u"question"_s, u" Continue? [y/N] "_s},
        {u"options"_s, QJsonArray{u" y"_s, u""_s}},
        {u"reasoning"_s, u"  bottom line asks \n"_s},
    };
}

// Takes over the stream and returns the texts it sent before it finished. The wait counts only
// signals that arrive while it lasts, so a stream with nothing to say must still finish from the
// event loop, not inside summarizeQuestion().
QStringList summaryOf(std::unique_ptr<LLMTextStream> stream)
{
    QStringList elements;
    QObject::connect(stream.get(), &LLMTextStream::textReceived, stream.get(),
                     [&elements](const QString& text) { elements.append(text); });
    QSignalSpy finished(stream.get(), &LLMTextStream::finished);
    EXPECT_TRUE(finished.wait(10000));
    return elements;
}

class PemmicanLLMTest : public ::testing::Test {
protected:
    // Gives every runner an empty output to begin with; a test sets the ones whose answer it
    // needs.
    PemmicanLLMTest()
    {
        for (const QString& runner : {detectRunner, summarizeRunner, suggestRunner, describeRunner})
            server.setOutput(runner, QJsonObject{});
    }

    // Declared before the backend, which takes its address from it.
    FakePemmicanServer server{apiKey.toUtf8()};
    PemmicanLLM backend{apiKey, server.baseUrl(), runners(), shortLimits()};
    test::LogCapture log{"velk.detection"};
};

// The text holds quotes, a line break and a trailing space, and has to reach the service with all
// of them intact inside the JSON string.
TEST_F(PemmicanLLMTest, ATaskCreatesARunWithTheTextAndReadsItOnce)
{
    server.setOutput(detectRunner, detectOutput(true, u"yesNo"_s));
    const QString text = u"Overwrite \"a.txt\"?\n[y/N] "_s;

    const auto result = QCoro::waitFor(backend.detectAttention(text));

    ASSERT_TRUE(result.has_value());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].method, QByteArray("POST"));
    EXPECT_EQ(requests[0].target, "/pm/api/runners/" + detectRunner.toUtf8() + "/runs");
    EXPECT_EQ(requests[0].header("Content-Type"), QByteArray("application/json"));
    // Compared byte for byte, so the body must be compact JSON with nothing besides the text.
    EXPECT_EQ(requests[0].body, QJsonDocument(QJsonObject{{u"input"_s, QJsonObject{{u"text"_s, text}}}})
                                    .toJson(QJsonDocument::Compact));
    EXPECT_EQ(requests[1].method, QByteArray("GET"));
    // The identifier in the path is the one the reply to the POST gave.
    EXPECT_EQ(requests[1].target, "/pm/api/runners/" + detectRunner.toUtf8() + "/runs/run-1");
    EXPECT_TRUE(requests[1].body.isEmpty());
    for (const auto& request : requests)
        EXPECT_EQ(request.header("Authorization"), "Bearer " + apiKey.toUtf8());
    // The line names the backend and the task, but holds neither the text nor the key.
    EXPECT_EQ(log.lines(), QStringList{u"backend=pemmican detectAttention (gpt-5.4-nano)"_s});
}

// An unusable key or address makes every call return its empty result at once, without a request
// or a log line.
TEST_F(PemmicanLLMTest, WhereTheKeyMayNotGoNothingIsSent)
{
    struct Case {
        const char* name;
        QString key;
        QString baseURL;
    };
    // The first three rows have a key that cannot be sent as a header value, the other four an
    // address that must not receive it.
    const Case cases[] = {
        {"no key", u""_s, server.baseUrl()},
        {"key with a line break", apiKey + u"\n"_s, server.baseUrl()},
        {"key with a control character", u"pmk\x01live"_s, server.baseUrl()},
        {"base URL that does not parse", apiKey, u"http://exa mple.com/pm"_s},
        {"no base URL", apiKey, u""_s},
        {"plain http to another host", apiKey, u"http://pemmican.example/pm"_s},
        {"another scheme", apiKey, u"ftp://127.0.0.1/pm"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PemmicanLLM refused(c.key, c.baseURL, runners(), shortLimits());
        EXPECT_FALSE(refused.isAvailable());
        EXPECT_FALSE(QCoro::waitFor(refused.probe()));
        EXPECT_FALSE(refused.lastReachable());
        // Has no result to check; what matters is that it adds no request to the count below.
        QCoro::waitFor(refused.prewarm());
        EXPECT_EQ(QCoro::waitFor(refused.detectAttention(u"Continue?"_s)), std::nullopt);
        EXPECT_EQ(QCoro::waitFor(refused.suggestReplies(u"Continue?"_s)), QStringList());
        EXPECT_EQ(QCoro::waitFor(refused.describeActivity(u"Continue?"_s)), std::nullopt);
        EXPECT_EQ(summaryOf(refused.summarizeQuestion(u"Continue?"_s)), QStringList());
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());

    // "localhost" and https hosts may carry the key.
    EXPECT_TRUE(PemmicanLLM(apiKey, u"http://localhost:9/pm"_s, runners()).isAvailable());
    EXPECT_TRUE(PemmicanLLM(apiKey, u"https://pemmican.example/pm"_s, runners()).isAvailable());
    // Without a detection runner the backend cannot serve, though it may still probe.
    PemmicanLLM noDetect(apiKey, server.baseUrl(), {u""_s, summarizeRunner, suggestRunner, describeRunner},
                         shortLimits());
    EXPECT_FALSE(noDetect.isAvailable());
    EXPECT_TRUE(QCoro::waitFor(noDetect.probe()));
    EXPECT_EQ(QCoro::waitFor(noDetect.suggestReplies(u"Continue?"_s)), QStringList());
    // The single request is the probe; the suggestion was held back although its own runner is
    // set.
    EXPECT_EQ(server.requests().size(), 1);
}

// A redirect counts as reachable but is not followed.
TEST_F(PemmicanLLMTest, ProbeCountsStatuses200To399)
{
    // The last row repeats 200 after two failures to show that a good probe brings the backend
    // back.
    const std::pair<int, bool> cases[] = {{200, true}, {204, true}, {302, true}, {399, true},
                                          {400, false}, {500, false}, {200, true}};
    for (const auto& [status, reachable] : cases) {
        SCOPED_TRACE(status);
        server.setProbeReply(Reply::json(status, "{}", {{"Location", "http://127.0.0.1:1/elsewhere"}}));
        EXPECT_EQ(QCoro::waitFor(backend.probe()), reachable);
        EXPECT_EQ(backend.isAvailable(), reachable);
    }
    // Every recorded request went to the runners path with the key, including those that were
    // answered with a redirect.
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.target, QByteArray("/pm/api/runners"));
        EXPECT_EQ(request.header("Authorization"), "Bearer " + apiKey.toUtf8());
    }

    PemmicanLLM wrongKey(u"pmk_other"_s, server.baseUrl(), runners(), shortLimits());
    EXPECT_FALSE(QCoro::waitFor(wrongKey.probe()));
    // No reply ever comes, so the probe limit of 500ms has to end it.
    server.setProbeReply(Reply::stall());
    EXPECT_FALSE(QCoro::waitFor(backend.probe()));
    const test::RefusedPort port;
    PemmicanLLM refused(apiKey, port.url(), runners(), shortLimits());
    EXPECT_FALSE(QCoro::waitFor(refused.probe()));
}

// One way in which a run can go wrong, together with the error the log must show.
struct FailureCase {
    const char* name;
    // Left empty, the fake server gives its normal reply for that step, so a row breaks only the
    // step it sets.
    std::optional<Reply> create;
    std::optional<Reply> read;
    // The error as the log line shows it; a transport error only by its start.
    QString error;
    bool errorIsPrefix = false;
    // A reply that takes long to send on a busy machine; only its size may end it.
    bool slowToSend = false;
};

// gtest finds this function through the type's namespace and prints the row's name with it instead
// of the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class PemmicanRunFailure : public ::testing::TestWithParam<FailureCase> {};

// Each row breaks one step of a describe run and expects the same outcome: no result, one log
// line, and a backend that stays silent until it is probed. A failed create leaves one request
// behind, a failed read two.
TEST_P(PemmicanRunFailure, IsLoggedAndMakesTheServiceUnavailable)
{
    const FailureCase& c = GetParam();
    FakePemmicanServer server(apiKey.toUtf8());
    // A usable answer, so that only the broken step can be the reason for the missing result.
    server.setOutput(describeRunner, QJsonObject{{u"text"_s, u"Running Tests"_s}});
    if (c.create)
        server.setCreateReply(describeRunner, *c.create);
    if (c.read)
        server.setReadReply(describeRunner, *c.read);
    PemmicanLimits limits = shortLimits();
    // Raises the idle limit from 500ms to 10s and the total from 2s to 60s, so that no timeout can
    // come before the size check.
    if (c.slowToSend) {
        limits.request.idle = 10s;
        limits.request.total = 60s;
    }
    PemmicanLLM backend(apiKey, server.baseUrl(), runners(), limits);
    test::LogCapture log{"velk.detection"};

    EXPECT_EQ(QCoro::waitFor(backend.describeActivity(u"ctest"_s)), std::nullopt);

    EXPECT_FALSE(backend.lastReachable());
    EXPECT_FALSE(backend.isAvailable());
    // Stops the test here if nothing was logged, since the checks below read the first line.
    ASSERT_EQ(log.lines().size(), 1);
    const QString prefix = u"pemmican runner "_s + describeRunner + u" failed: "_s;
    if (c.errorIsPrefix)
        EXPECT_TRUE(log.lines().at(0).startsWith(prefix + c.error)) << log.lines().at(0).toStdString();
    else
        EXPECT_EQ(log.lines().at(0), prefix + c.error);
    // One read only, never a poll.
    EXPECT_LE(server.requests().size(), 2);
    // Until a probe succeeds, nothing more is sent.
    const qsizetype sent = server.requests().size();
    EXPECT_EQ(QCoro::waitFor(backend.describeActivity(u"ctest"_s)), std::nullopt);
    EXPECT_EQ(server.requests().size(), sent);
    // The probe succeeds although the broken reply is still set, because it asks for the runner
    // list and not for a run.
    EXPECT_TRUE(QCoro::waitFor(backend.probe()));
    EXPECT_TRUE(backend.isAvailable());
}

// A reply with status 200, for the rows where the fault lies in the content of the run.
Reply document(const char* json)
{
    return Reply::json(200, json);
}

// A run that failed is logged with its own error, or "unknown" if it has none. An unfinished run,
// or a completed one without an output member, is a server error that names the status, and a
// status that is not text reads as "unknown". An output that is present but null or of another
// shape is undecodable instead. The last row sends 9 MiB of blanks, which is refused for its
// length before its content matters.
const FailureCase failureCases[] = {
    {"create_500", Reply::json(500, R"({"error":"internal"})"), {}, u"httpStatus(500)"_s},
    {"create_redirect", Reply::json(307, {}, {{"Location", "http://127.0.0.1:1/x"}}), {}, u"httpStatus(307)"_s},
    {"create_without_id", Reply::json(201, R"({"status":"queued"})"), {},
     uR"(undecodable("CreateRunResponse: no text \"id\""))"_s},
    {"create_id_not_text", Reply::json(201, R"({"id":42})"), {}, uR"(undecodable("CreateRunResponse: no text \"id\""))"_s},
    {"create_reset", Reply::reset(), {}, u""_s, true},
    {"create_never_answers", Reply::stall(), {}, u"The request timed out."_s},
    {"create_dot_dot_id", Reply::json(201, R"({"id":".."})"), {}, uR"(undecodable("unusable run identifier"))"_s},
    {"read_404", {}, Reply::json(404, R"({"error":"no such run"})"), u"httpStatus(404)"_s},
    {"read_not_json", {}, document("<html>"), u"invalidJSON("_s, true},
    {"read_array", {}, document(R"([{"status":"completed"}])"), u"malformed"_s},
    {"read_running", {}, document(R"({"status":"running"})"), uR"(serverError("status=running, output missing"))"_s},
    {"read_empty_object", {}, document("{}"), uR"(serverError("status=unknown, output missing"))"_s},
    {"read_status_not_text", {}, document(R"({"status":7,"output":{"text":"x"}})"),
     uR"(serverError("status=unknown, output missing"))"_s},
    {"read_failed_without_error", {}, document(R"({"status":"failed"})"), uR"(serverError("unknown"))"_s},
    {"read_failed_with_error", {}, document(R"({"status":"failed","error":"runner \"x\" crashed"})"),
     uR"(serverError("runner \"x\" crashed"))"_s},
    {"read_completed_without_output", {}, document(R"({"status":"completed"})"),
     uR"(serverError("status=completed, output missing"))"_s},
    {"read_output_wrong_shape", {}, document(R"({"status":"completed","output":{"label":"x"}})"),
     uR"(undecodable("the run's output has the wrong shape"))"_s},
    {"read_output_null", {}, document(R"({"status":"success","output":null})"),
     uR"(undecodable("the run's output has the wrong shape"))"_s},
    {"read_huge", {}, Reply::json(200, QByteArray(9 * 1024 * 1024, ' ')), u"The reply was longer than"_s, true, true},
};

// The row names become part of the test names, so they must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryRow, PemmicanRunFailure, ::testing::ValuesIn(failureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// The key is well formed, so the request is sent and it is the server that turns it down, with
// 401.
TEST(PemmicanRunFailureWithKey, AWrongKeyIsAnHttpError)
{
    FakePemmicanServer server(apiKey.toUtf8());
    server.setOutput(suggestRunner, QJsonObject{{u"replies"_s, QJsonArray{u"y"_s}}});
    PemmicanLLM backend(u"pmk_revoked"_s, server.baseUrl(), runners(), shortLimits());
    test::LogCapture log{"velk.detection"};

    EXPECT_EQ(QCoro::waitFor(backend.suggestReplies(u"Continue?"_s)), QStringList());
    EXPECT_EQ(log.lines(), QStringList{u"pemmican runner "_s + suggestRunner + u" failed: httpStatus(401)"_s});
    EXPECT_FALSE(backend.isAvailable());
}

// Kinds are matched by their exact spelling. An unknown word such as "processError", or "Password"
// with a capital, falls back to generalInput and does not fail the detection.
TEST_F(PemmicanLLMTest, DetectionOutputIsMappedWithItsTextsAsReceived)
{
    const std::pair<QString, AttentionKind> kinds[] = {
        {u"yesNo"_s, AttentionKind::yesNo},
        {u"password"_s, AttentionKind::password},
        {u"confirmation"_s, AttentionKind::confirmation},
        {u"interactiveMenu"_s, AttentionKind::interactiveMenu},
        {u"generalInput"_s, AttentionKind::generalInput},
        {u"processError"_s, AttentionKind::generalInput},
        {u"Password"_s, AttentionKind::generalInput},
    };
    for (const auto& [word, kind] : kinds) {
        SCOPED_TRACE(word.toStdString());
        server.setOutput(detectRunner, detectOutput(true, word));
        // Question and options keep their spaces and the empty option stays in the list; only the
        // reason is trimmed.
        EXPECT_EQ(QCoro::waitFor(backend.detectAttention(u"Continue? [y/N]"_s)),
                  (AttentionDetectionResult{kind, u" Continue? [y/N] "_s, {u" y"_s, u""_s}, u""_s, u"bottom line asks"_s}));
    }

    // The reasoning may be missing, which gives an empty reason. The question may not, as the last
    // case shows.
    QJsonObject withoutReasoning = detectOutput(true, u"yesNo"_s);
    withoutReasoning.remove(u"reasoning"_s);
    server.setOutput(detectRunner, withoutReasoning);
    EXPECT_EQ(QCoro::waitFor(backend.detectAttention(u"Continue?"_s))->reason, u""_s);

    // Not waiting is a proper answer without a result, so the backend stays available.
    server.setOutput(detectRunner, detectOutput(false, u"yesNo"_s));
    EXPECT_EQ(QCoro::waitFor(backend.detectAttention(u"Continue?"_s)), std::nullopt);

    // "success" counts as "completed".
    server.setReadReply(detectRunner, FakePemmicanServer::runDocument(QJsonObject{
                                          {u"status"_s, u"success"_s}, {u"output"_s, detectOutput(true, u"yesNo"_s)}}));
    EXPECT_TRUE(QCoro::waitFor(backend.detectAttention(u"Continue?"_s)).has_value());
    EXPECT_TRUE(backend.isAvailable());

    // A detection output without a question does not decode.
    QJsonObject withoutQuestion = detectOutput(true, u"yesNo"_s);
    withoutQuestion.remove(u"question"_s);
    server.setReadReply(detectRunner, FakePemmicanServer::runDocument(
                                          QJsonObject{{u"status"_s, u"completed"_s}, {u"output"_s, withoutQuestion}}));
    EXPECT_EQ(QCoro::waitFor(backend.detectAttention(u"Continue?"_s)), std::nullopt);
    // Here the missing result comes from a failed run, unlike the "not waiting" case above, which
    // looks the same to the caller.
    EXPECT_FALSE(backend.isAvailable());
}

TEST_F(PemmicanLLMTest, RepliesActivityAndSummaryComeFromTheirRunners)
{
    // All five replies come back, the empty and the padded one included: the backend neither
    // trims, filters nor shortens the list.
    server.setOutput(suggestRunner, QJsonObject{{u"replies"_s, QJsonArray{u"1"_s, u""_s, u" 2 "_s, u"3"_s, u"4"_s}}});
    server.setOutput(describeRunner, QJsonObject{{u"text"_s, u"  Running Tests\n"_s}});
    server.setOutput(summarizeRunner, QJsonObject{{u"text"_s, u" Asks whether to continue. \n"_s}});

    EXPECT_EQ(QCoro::waitFor(backend.suggestReplies(u"Pick"_s)),
              (QStringList{u"1"_s, u""_s, u" 2 "_s, u"3"_s, u"4"_s}));
    EXPECT_EQ(QCoro::waitFor(backend.describeActivity(u"ctest"_s)), u"Running Tests"_s);
    EXPECT_EQ(summaryOf(backend.summarizeQuestion(u"Continue?"_s)), QStringList{u"Asks whether to continue."_s});
    QList<QByteArray> runnersAsked;
    for (const auto& request : server.requests()) {
        // Counts only the requests that create a run, so each task appears once. In
        // "/pm/api/runners/<id>/runs" the split yields an empty part first, which puts the
        // identifier at index 4.
        if (request.method == "POST")
            runnersAsked.append(request.path.split('/').at(4));
    }
    EXPECT_EQ(runnersAsked, (QList<QByteArray>{suggestRunner.toUtf8(), describeRunner.toUtf8(), summarizeRunner.toUtf8()}));

    // Blank texts are no answer, but no failure either.
    server.setOutput(describeRunner, QJsonObject{{u"text"_s, u" \n "_s}});
    server.setOutput(summarizeRunner, QJsonObject{{u"text"_s, u" \n "_s}});
    EXPECT_EQ(QCoro::waitFor(backend.describeActivity(u"ctest"_s)), std::nullopt);
    EXPECT_EQ(summaryOf(backend.summarizeQuestion(u"Continue?"_s)), QStringList());
    EXPECT_TRUE(backend.isAvailable());

    // Empty text sends nothing.
    const qsizetype sent = server.requests().size();
    EXPECT_EQ(QCoro::waitFor(backend.suggestReplies(u""_s)), QStringList());
    EXPECT_EQ(QCoro::waitFor(backend.describeActivity(u""_s)), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(backend.detectAttention(u""_s)), std::nullopt);
    EXPECT_EQ(summaryOf(backend.summarizeQuestion(u""_s)), QStringList());
    EXPECT_EQ(server.requests().size(), sent);
    // These tasks log nothing when they succeed, while a detection that is sent does leave a line.
    EXPECT_TRUE(log.lines().isEmpty());

    // A failed run ends the summary marked as failed.
    server.setReadReply(summarizeRunner, Reply::json(200, R"({"status":"failed","error":"quota"})"));
    const std::unique_ptr<LLMTextStream> failed = backend.summarizeQuestion(u"Continue?"_s);
    // A failed summary ends with the same finished signal as a good one; hasFailed() tells them
    // apart.
    QSignalSpy finished(failed.get(), &LLMTextStream::finished);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(failed->hasFailed());
    EXPECT_FALSE(backend.isAvailable());
}

// Covers both moments at which a summary can be dropped: while the read is pending, and before it
// has been sent.
TEST_F(PemmicanLLMTest, CancellingASummaryHangsUpWithoutALogLine)
{
    server.setReadReply(summarizeRunner, Reply::stall());
    std::unique_ptr<LLMTextStream> stream = backend.summarizeQuestion(u"Continue?"_s);
    // Two requests mean that the run has been created and the stalled read has reached the server.
    ASSERT_TRUE(test::waitUntil([this] { return server.requests().size() == 2; }));

    // Destroying the stream is enough to cancel it.
    stream.reset();

    // Index 1 is the connection of the read. It has to close without being treated as a failed
    // run, which would log a line and make the backend unavailable.
    EXPECT_TRUE(test::waitUntil([this] { return !server.http().isConnectionOpen(1); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(backend.isAvailable());
    EXPECT_TRUE(log.lines().isEmpty());

    // Cancelled between the two requests: the read is never sent.
    server.setReadReply(summarizeRunner, Reply::json(200, "{}"));
    Reply slowCreate = Reply::json(201, R"({"id":"run-9"})");
    // Leaves time to cancel while the create is pending, yet stays below the idle limit of 500ms,
    // which would otherwise fail the run by itself.
    slowCreate.delay = 200ms;
    server.setCreateReply(summarizeRunner, slowCreate);
    stream = backend.summarizeQuestion(u"Continue?"_s);
    // The third request is the new create, after the two of the first summary.
    ASSERT_TRUE(test::waitUntil([this] { return server.requests().size() == 3; }));
    stream->cancel();
    EXPECT_TRUE(test::waitUntil([this] { return !server.http().isConnectionOpen(2); }));
    QCoreApplication::processEvents();
    // Still three: the run's identifier is not used for a read once the summary is cancelled.
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_TRUE(backend.isAvailable());
    EXPECT_TRUE(log.lines().isEmpty());
}

// Surrounding blanks and line breaks are trimmed from a value, and a variable that is not set
// gives an empty identifier.
TEST(PemmicanRunners, ComeFromTheEnvironment)
{
    qputenv("VELK_PEMMICAN_DETECT_RUNNER", " 0f8fad5b-d9cb-469f-a165-70867728950e\n");
    qputenv("VELK_PEMMICAN_SUMMARIZE_RUNNER", "7c9e6679-7425-40de-944b-e07fc1f90ae7");
    qunsetenv("VELK_PEMMICAN_SUGGEST_RUNNER");
    qunsetenv("VELK_PEMMICAN_DESCRIBE_RUNNER");

    const PemmicanLLM::Runners read = PemmicanLLM::Runners::fromEnvironment();

    EXPECT_EQ(read.detect, detectRunner);
    EXPECT_EQ(read.summarize, summarizeRunner);
    EXPECT_EQ(read.suggest, u""_s);
    EXPECT_EQ(read.describe, u""_s);
    // The environment belongs to the whole process, so the values are removed again for the tests
    // that follow.
    qunsetenv("VELK_PEMMICAN_DETECT_RUNNER");
    qunsetenv("VELK_PEMMICAN_SUMMARIZE_RUNNER");
}

// Every line logged while it lives, of every category and level, with Qt's own network logging on.
class EveryLogLine {
public:
    // Clears the shared list first, because it still holds the lines of an earlier instance. The
    // filter rules then let Qt's network categories and the program's own debug lines through to
    // the handler.
    EveryLogLine()
    {
        s_lines.clear();
        QLoggingCategory::setFilterRules(u"qt.network.*=true\nvelk.*.debug=true"_s);
        m_previous = qInstallMessageHandler(&EveryLogLine::collect);
    }
    // Puts the earlier handler back, and clears the filter rules instead of restoring earlier
    // ones.
    ~EveryLogLine()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    const QStringList& lines() const { return s_lines; }

private:
    // Qt calls this for every message. The category can be null, which is stored as an empty name
    // in front of the text.
    static void collect(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        s_lines.append(QString::fromLatin1(context.category ? context.category : "") + u' ' + message);
    }

    // Static because a message handler is a plain function without a place for an object. Two
    // instances alive at once would share and clear the same list.
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// Takes the backend through success, HTTP error, reset connection, timeout, a refused address and
// a malformed key, then searches everything logged for the key.
TEST(PemmicanKeyInLogs, NeverAppearsWhateverHappens)
{
    const QString key = u"pmk_secret_d41d8cd98f00b204"_s;
    FakePemmicanServer server(key.toUtf8());
    server.setOutput(detectRunner, detectOutput(true, u"yesNo"_s));
    server.setOutput(summarizeRunner, QJsonObject{{u"text"_s, u"Asks"_s}});
    server.setCreateReply(suggestRunner, Reply::json(500, R"({"error":"boom"})"));
    server.setReadReply(describeRunner, Reply::reset());
    // Starts before the backend is built, so that lines from its construction are caught too.
    EveryLogLine log;

    PemmicanLLM backend(key, server.baseUrl(), runners(), shortLimits());
    EXPECT_TRUE(QCoro::waitFor(backend.probe()));
    EXPECT_TRUE(QCoro::waitFor(backend.detectAttention(u"Continue?"_s)).has_value());
    EXPECT_EQ(summaryOf(backend.summarizeQuestion(u"Continue?"_s)), QStringList{u"Asks"_s});
    QCoro::waitFor(backend.suggestReplies(u"Continue?"_s));
    // The failed suggestion has made the backend unavailable. Without this probe the next task
    // would not be sent, and the reset connection would never be tried.
    EXPECT_TRUE(QCoro::waitFor(backend.probe()));
    QCoro::waitFor(backend.describeActivity(u"make"_s));
    EXPECT_TRUE(QCoro::waitFor(backend.probe()));
    server.setProbeReply(Reply::stall());
    EXPECT_FALSE(QCoro::waitFor(backend.probe()));
    PemmicanLLM elsewhere(key, u"http://pemmican.example/pm"_s, runners(), shortLimits());
    EXPECT_FALSE(QCoro::waitFor(elsewhere.probe()));
    // Written into a header as it stands, the line break would begin a second header. The probe
    // must fail, and the last loop confirms that no request carried X-Injected.
    PemmicanLLM brokenKey(key + u"\r\nX-Injected: 1"_s, server.baseUrl(), runners(), shortLimits());
    EXPECT_FALSE(QCoro::waitFor(brokenKey.probe()));

    // Guards against an empty capture, which would pass the search below without proving anything.
    // The detection and the two failed runs alone account for three lines.
    EXPECT_GE(log.lines().size(), 3);
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(key)) << line.toStdString();
    for (const auto& request : server.requests())
        EXPECT_FALSE(request.hasHeader("X-Injected"));
}

} // namespace
} // namespace velk
