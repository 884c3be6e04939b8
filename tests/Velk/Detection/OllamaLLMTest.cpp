/*
 * Drives OllamaLLM against a fake HTTP server and checks the requests it sends and how it reads
 * the answers. A typical test sets the reply of a route, calls a task, waits for its coroutine or
 * stream and then looks at the recorded requests. Reachability links the calls: a probe sets it by
 * its result, a failed chat clears it, and while it is cleared no chat request goes out. Failures
 * reach the caller as empty results or as a stream marked failed.
 */
#include <support/LogCapture.h>

#include <Velk/Detection/LLMPrompts.h>
#include <Velk/Detection/OllamaLLM.h>

#include <support/FakeOllamaServer.h>
#include <support/RefusedPort.h>
#include <support/WaitUntil.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk {
namespace {

using test::FakeOllamaServer;
using Reply = FakeOllamaServer::Reply;

constexpr auto model = "qwen2.5:3b";

// Small enough that a stalled reply ends after half a second and an endless one after 64 * 1024 =
// 65536 bytes.
OllamaLimits shortLimits()
{
    OllamaLimits limits;
    limits.probe = 500ms;
    limits.chat.idle = 500ms;
    limits.chat.total = 3s;
    limits.maxStreamBytes = 64 * 1024;
    return limits;
}

// A body that is no JSON object gives an empty object, so a malformed request shows as a plain
// mismatch.
QJsonObject jsonOf(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object();
}

// Used both to build the fake's answers and to print a request body on one line when a comparison
// fails.
QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The one chat request sent, checked for what every chat request carries.
QJsonObject onlyChatRequest(const FakeOllamaServer& server)
{
    const QList<FakeOllamaServer::Request> chats = server.requests("POST", "/api/chat");
    // ASSERT macros need a function that returns void, so this is an EXPECT and the empty list is
    // handled by hand before the first element is read.
    EXPECT_EQ(chats.size(), 1);
    if (chats.isEmpty())
        return {};
    EXPECT_EQ(chats[0].header("Content-Type"), QByteArray("application/json"));
    EXPECT_FALSE(chats[0].hasHeader("Authorization"));
    return jsonOf(chats[0].body);
}

// What a consumer saw of one stream: its texts in order, whether the end arrived, and whether that
// end was a failure.
struct Summary {
    QStringList elements;
    bool finished = false;
    bool failed = false;
};

// Takes over the stream and runs the event loop until it ends or ten seconds pass. Connecting only
// here loses no text, because texts are delivered from the event loop, as long as the loop has not
// run since the stream was made.
Summary collect(std::unique_ptr<LLMTextStream> stream)
{
    Summary summary;
    QObject::connect(stream.get(), &LLMTextStream::textReceived, stream.get(),
                     [&summary](const QString& text) { summary.elements.append(text); });
    QSignalSpy finished(stream.get(), &LLMTextStream::finished);
    // Stays false on a timeout, which keeps a stream that never ended apart from one that ended as
    // failed.
    summary.finished = finished.wait(10000);
    summary.failed = stream->hasFailed();
    return summary;
}

// The order of the members matters: the backend's initialiser asks the server for its address, so
// the server has to exist first, and it is destroyed last.
class OllamaLLMTest : public ::testing::Test {
protected:
    FakeOllamaServer server;
    OllamaLLM backend{server.baseUrl(), QString::fromLatin1(model), shortLimits()};
    test::LogCapture log{"velk.detection"};

};

TEST(OllamaBaseURL, IsNormalisedOrRefused)
{
    const std::pair<QString, std::optional<QString>> cases[] = {
        {u"  http://127.0.0.1:11434/ \n"_s, u"http://127.0.0.1:11434"_s},
        {u"HTTP://localhost:11434"_s, u"http://localhost:11434"_s},
        {u"https://models.example/ollama//"_s, u"https://models.example/ollama"_s},
        {u"ftp://127.0.0.1:11434"_s, std::nullopt},
        {u"http://"_s, std::nullopt},
        {u"localhost:11434"_s, std::nullopt},
        {u"just some words"_s, std::nullopt},
        {u""_s, std::nullopt},
        {u"  /  "_s, std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        const std::optional<QUrl> url = OllamaLLM::normalizedBaseURL(text);
        // Compared as text, so a slash left at the end would show.
        EXPECT_EQ(url ? std::optional<QString>(url->toString()) : std::nullopt, expected);
    }
}

TEST_F(OllamaLLMTest, ProbeAsksForTheModelListRightUnderTheBase)
{
    OllamaLLM spaced(u"  "_s + server.baseUrl() + u"/  "_s, QString::fromLatin1(model), shortLimits());
    EXPECT_TRUE(QCoro::waitFor(spaced.probe()));
    OllamaLLM withPath(server.baseUrl() + u"/proxy/"_s, QString::fromLatin1(model), shortLimits());
    // The fake does not serve this path with status 200, so the probe fails; what counts is the
    // target it asked for, checked below.
    EXPECT_FALSE(QCoro::waitFor(withPath.probe()));

    const auto requests = server.requests();
    // Two requests from two probes: constructing a backend, the fixture's included, sends nothing
    // by itself.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].method, QByteArray("GET"));
    EXPECT_EQ(requests[0].target, QByteArray("/api/tags"));
    EXPECT_TRUE(requests[0].body.isEmpty());
    EXPECT_EQ(requests[1].target, QByteArray("/proxy/api/tags"));
}

TEST_F(OllamaLLMTest, AnUnusableBaseURLSendsNothingAndServesNothing)
{
    // Normalisation refuses this scheme, so the backend has no address to send to.
    OllamaLLM unusable(u"ftp://127.0.0.1"_s, QString::fromLatin1(model), shortLimits());

    EXPECT_FALSE(unusable.isAvailable());
    EXPECT_FALSE(QCoro::waitFor(unusable.probe()));
    EXPECT_FALSE(unusable.lastReachable());
    QCoro::waitFor(unusable.prewarm());
    EXPECT_EQ(QCoro::waitFor(unusable.suggestReplies(u"Continue? [y/N]"_s)), QStringList());
    // Empty text gives "Resting" on a usable backend; here the check for availability comes first
    // and the result is nullopt.
    EXPECT_EQ(QCoro::waitFor(unusable.describeActivity(u""_s)), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(unusable.detectAttention(u"Continue? [y/N]"_s)), std::nullopt);
    EXPECT_EQ(collect(unusable.summarizeQuestion(u"Continue? [y/N]"_s)).elements, QStringList());
    EXPECT_EQ(QCoro::waitFor(unusable.listModels()), QStringList());
    EXPECT_TRUE(server.requests().isEmpty());
    // Not even the line that detectAttention logs for a request is written, because there was no
    // request.
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(OllamaLLMTest, ProbeCountsOnlyStatus200)
{
    // Other success codes count as failures as well. The list ends with 200 again to show that a
    // good probe undoes the failures before it.
    const std::pair<int, bool> cases[] = {{200, true}, {201, false}, {204, false}, {302, false},
                                          {404, false}, {500, false}, {200, true}};
    for (const auto& [status, reachable] : cases) {
        SCOPED_TRACE(status);
        // The Location header matters for the 302 case: a redirect counts as unreachable.
        server.route("GET", "/api/tags",
                     Reply::json(status, R"({"models":[]})", {{"Location", "http://127.0.0.1:1/elsewhere"}}));
        EXPECT_EQ(QCoro::waitFor(backend.probe()), reachable);
        EXPECT_EQ(backend.lastReachable(), reachable);
        EXPECT_EQ(backend.isAvailable(), reachable);
    }

    const test::RefusedPort port;
    // A refused connection brings no status at all and has to end like a bad one.
    OllamaLLM refused(port.url(), QString::fromLatin1(model), shortLimits());
    EXPECT_FALSE(QCoro::waitFor(refused.probe()));
    EXPECT_FALSE(refused.isAvailable());
}

TEST_F(OllamaLLMTest, ProbeOfAServerThatNeverAnswersEndsAfterTwoSeconds)
{
    server.route("GET", "/api/tags", Reply::stall());
    // No limits are passed, so the default probe limit has to end the wait, not the 500 ms of
    // shortLimits.
    OllamaLLM defaults(server.baseUrl(), QString::fromLatin1(model));

    EXPECT_FALSE(QCoro::waitFor(defaults.probe()));
    EXPECT_FALSE(defaults.isAvailable());
}

TEST_F(OllamaLLMTest, AvailabilityNeedsAModelName)
{
    OllamaLLM noModel(server.baseUrl(), u""_s, shortLimits());
    // A server that has not been asked yet counts as reachable, so it is the missing model name
    // alone that makes this backend unavailable.
    EXPECT_TRUE(noModel.lastReachable());
    EXPECT_FALSE(noModel.isAvailable());
    EXPECT_TRUE(backend.isAvailable());
}

TEST_F(OllamaLLMTest, PrewarmProbesThenLoadsTheModel)
{
    // Loading the model is made to fail on purpose, for the check of availability further down.
    server.route("POST", "/api/generate", Reply::json(500, R"({"error":"out of memory"})"));

    QCoro::waitFor(backend.prewarm());

    // The order is part of the check: first the model list, then the load.
    ASSERT_EQ(server.requests().size(), 2);
    const auto requests = server.requests();
    EXPECT_EQ(requests[0].path, QByteArray("/api/tags"));
    EXPECT_EQ(requests[1].method, QByteArray("POST"));
    EXPECT_EQ(requests[1].path, QByteArray("/api/generate"));
    EXPECT_EQ(requests[1].header("Content-Type"), QByteArray("application/json"));
    // The request carries no prompt; Ollama then loads the model without generating text.
    EXPECT_EQ(jsonOf(requests[1].body),
              (QJsonObject{{u"model"_s, QString::fromLatin1(model)}, {u"keep_alive"_s, u"5m"_s}, {u"stream"_s, false}}));
    // A failed warm-up says nothing about reachability.
    QCoreApplication::processEvents();
    EXPECT_TRUE(backend.isAvailable());

    OllamaLLM noModel(server.baseUrl(), u""_s, shortLimits());
    QCoro::waitFor(noModel.prewarm());
    // Without a model name there is nothing to load, so only the probe is added: 2 + 1 = 3
    // requests, with still one load among them.
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests().last().path, QByteArray("/api/tags"));
    EXPECT_EQ(server.requests("POST", "/api/generate").size(), 1);
}

TEST_F(OllamaLLMTest, EachTaskSendsItsPromptTheTextAndItsSchema)
{
    // The schemas as they must travel, written out once.
    const QJsonObject repliesSchema = jsonOf(
        R"({"type": "object", "properties": {"replies": {"type": "array", "items": {"type": "string"}}}, "required": ["replies"]})");
    const QJsonObject activitySchema = jsonOf(
        R"({"type": "object", "properties": {"activity": {"type": "string"}}, "required": ["activity"]})");
    const QJsonObject attentionSchema = jsonOf(
        R"({"type": "object", "properties": {"reasoning": {"type": "string"}, "isWaitingForInput": {"type": "boolean"}, "kind": {"type": "string", "enum": ["yesNo", "password", "confirmation", "interactiveMenu", "generalInput"]}, "question": {"type": "string"}, "options": {"type": "array", "items": {"type": "string"}}}, "required": ["reasoning", "isWaitingForInput", "kind"]})");
    // The final line feed is there to show that the text travels unchanged, without trimming.
    const QString text = u"Do you want to proceed?\n1. Yes\n2. No\n"_s;

    struct Case {
        const char* name;
        // Waits for the task and drops its result; this test looks only at the request.
        std::function<void(OllamaLLM&)> run;
        QString prompt;
        QJsonObject schema;
    };
    const Case cases[] = {
        {"replies", [&](OllamaLLM& ollama) { QCoro::waitFor(ollama.suggestReplies(text)); },
         LLMPrompts::replySuggestion(), repliesSchema},
        {"activity", [&](OllamaLLM& ollama) { QCoro::waitFor(ollama.describeActivity(text)); }, LLMPrompts::activity(),
         activitySchema},
        {"detection", [&](OllamaLLM& ollama) { QCoro::waitFor(ollama.detectAttention(text)); },
         LLMPrompts::attentionDetection(), attentionSchema},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own server, because onlyChatRequest expects a single chat in the
        // whole record.
        FakeOllamaServer fresh;
        fresh.route("POST", "/api/chat", FakeOllamaServer::chatAnswer(u"{}"_s));
        OllamaLLM ollama(fresh.baseUrl(), QString::fromLatin1(model), shortLimits());
        c.run(ollama);
        const QJsonObject body = onlyChatRequest(fresh);
        // The whole body is compared, so a member too many fails the test as well as a missing
        // one. The order of the keys does not matter to QJsonObject.
        const QJsonObject expected{
            {u"model"_s, QString::fromLatin1(model)},
            {u"messages"_s, QJsonArray{QJsonObject{{u"role"_s, u"system"_s}, {u"content"_s, c.prompt}},
                                       QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, text}}}},
            {u"stream"_s, false},
            {u"format"_s, c.schema},
        };
        EXPECT_EQ(body, expected) << compact(body).toStdString();
    }
}

TEST_F(OllamaLLMTest, RepliesKeepTheFirstThreeThenDropBlanks)
{
    server.route("POST", "/api/chat",
                 FakeOllamaServer::chatAnswer(uR"({"replies":[" 1 ","   ","3\n","4","5"]})"_s));

    // The cut to three comes first: " 1 ", "   " and "3\n" are kept, then the blank one is dropped
    // and two remain. "4" does not move up into the free place.
    EXPECT_EQ(QCoro::waitFor(backend.suggestReplies(u"Pick one"_s)), (QStringList{u"1"_s, u"3"_s}));
    EXPECT_EQ(QCoro::waitFor(backend.suggestReplies(u""_s)), QStringList());
    // The call with empty text was answered without asking the server, so one chat remains.
    EXPECT_EQ(server.requests("POST", "/api/chat").size(), 1);
}

TEST_F(OllamaLLMTest, ActivityIsTrimmedAndEmptyTextIsRestingWithoutARequest)
{
    EXPECT_EQ(QCoro::waitFor(backend.describeActivity(u""_s)), u"Resting"_s);
    EXPECT_TRUE(server.requests("POST", "/api/chat").isEmpty());

    server.route("POST", "/api/chat", FakeOllamaServer::chatAnswer(uR"({"activity":"  Running Tests\n"})"_s));
    EXPECT_EQ(QCoro::waitFor(backend.describeActivity(u"ctest"_s)), u"Running Tests"_s);
    server.route("POST", "/api/chat", FakeOllamaServer::chatAnswer(uR"({"activity":" \n"})"_s));
    // An activity that is blank after trimming counts as no answer, not as an empty string.
    EXPECT_EQ(QCoro::waitFor(backend.describeActivity(u"ctest"_s)), std::nullopt);

    OllamaLLM noModel(server.baseUrl(), u""_s, shortLimits());
    // Without a model the backend is unavailable, and that is decided before the shortcut for
    // empty text.
    EXPECT_EQ(QCoro::waitFor(noModel.describeActivity(u""_s)), std::nullopt);
}

TEST_F(OllamaLLMTest, DetectionMapsTheAnswerAndLogsEachRequest)
{
    struct Case {
        QString kindWord;
        AttentionKind kind;
    };
    // Words outside the five in the schema fall back to generalInput, and case matters: "YesNo" is
    // not "yesNo".
    const Case cases[] = {
        {u"yesNo"_s, AttentionKind::yesNo},
        {u"password"_s, AttentionKind::password},
        {u"confirmation"_s, AttentionKind::confirmation},
        {u"interactiveMenu"_s, AttentionKind::interactiveMenu},
        {u"generalInput"_s, AttentionKind::generalInput},
        {u"processError"_s, AttentionKind::generalInput},
        {u"YesNo"_s, AttentionKind::generalInput},
        {u"menu"_s, AttentionKind::generalInput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kindWord.toStdString());
        // The padding and the blank option are there to be removed: reasoning, question and
        // options come back trimmed, and the blank option is dropped.
        const QJsonObject answer{
            {u"reasoning"_s, u" bottom line asks \n"_s},
            {u"isWaitingForInput"_s, true},
            {u"kind"_s, c.kindWord},
            {u"question"_s, u"  Choose a database:  "_s},
            {u"options"_s, QJsonArray{u" Postgres"_s, u"  "_s, u"SQLite "_s}},
        };
        server.route("POST", "/api/chat", FakeOllamaServer::chatAnswer(compact(answer)));
        const auto result = QCoro::waitFor(backend.detectAttention(u"? Choose a database:"_s));
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, (AttentionDetectionResult{c.kind, u"Choose a database:"_s, {u"Postgres"_s, u"SQLite"_s},
                                                     u""_s, u"bottom line asks"_s}));
    }
    // Eight cases made eight requests. This has to stand before the further detections below,
    // which would add to the count.
    EXPECT_EQ(log.count(u"backend=ollama detectAttention"_s), qsizetype(std::size(cases)));

    // The optional members may be missing; not waiting means nothing, whatever else the answer holds.
    server.route("POST", "/api/chat",
                 FakeOllamaServer::chatAnswer(uR"({"isWaitingForInput":true,"kind":"password"})"_s));
    EXPECT_EQ(QCoro::waitFor(backend.detectAttention(u"Password:"_s)),
              (AttentionDetectionResult{AttentionKind::password, u""_s, {}, u""_s, u""_s}));
    server.route("POST", "/api/chat",
                 FakeOllamaServer::chatAnswer(
                     uR"({"reasoning":"r","isWaitingForInput":false,"kind":"yesNo","question":"Continue?"})"_s));
    // isWaitingForInput decides alone; the kind and the question are given but do not matter.
    EXPECT_EQ(QCoro::waitFor(backend.detectAttention(u"Continue?"_s)), std::nullopt);
    EXPECT_TRUE(backend.isAvailable());
}

TEST_F(OllamaLLMTest, AFailedChatMarksTheServerUnreachableUntilAProbeSucceeds)
{
    // An error member with an empty text, in an answer that never says it is done, has to count as
    // a failure too.
    Reply errorWithoutDone = Reply::json(200, R"({"error":""})");
    // Different ways for a chat to fail: by status, by an error in the body, by broken JSON, by a
    // lost connection, by time and by size. The huge body puts 9 * 1024 * 1024 = 9437184 spaces
    // before its JSON.
    const std::pair<const char*, Reply> cases[] = {
        {"HTTP 500", Reply::json(500, R"({"error":"boom"})")},
        {"HTTP 302", Reply::json(302, {}, {{"Location", "http://127.0.0.1:1/"}})},
        {"error object on 200", Reply::json(200, R"({"error":"model 'qwen2.5:3b' not found"})")},
        {"empty error without done", errorWithoutDone},
        {"not JSON", Reply::json(200, "<html>proxy</html>")},
        {"truncated JSON", Reply::json(200, R"({"message":{"content":"{}"},"do)")},
        {"reset", Reply::reset()},
        {"never answers", Reply::stall()},
        {"huge body", Reply::json(200, QByteArray(9 * 1024 * 1024, ' ').append(R"({"done":true})"))},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        server.route("POST", "/api/chat", reply);
        // Restores reachability after the case before. Without it the chat would not be sent, and
        // the checks below would hold without the reply ever being read.
        EXPECT_TRUE(QCoro::waitFor(backend.probe()));
        EXPECT_EQ(QCoro::waitFor(backend.suggestReplies(u"Continue? [y/N]"_s)), QStringList());
        EXPECT_FALSE(backend.lastReachable());
        EXPECT_FALSE(backend.isAvailable());
        // Nothing more is sent while unreachable.
        const qsizetype sent = server.requests().size();
        // Detection gives up before the network, which the unchanged number of requests proves.
        EXPECT_EQ(QCoro::waitFor(backend.detectAttention(u"Continue? [y/N]"_s)), std::nullopt);
        EXPECT_EQ(server.requests().size(), sent);
    }

    // An answer the model did not shape as asked is no failure of the server.
    server.route("POST", "/api/chat", FakeOllamaServer::chatAnswer(u"Sure! Here are some replies: y, n"_s));
    // Needed once more, since the last case of the loop left the server marked unreachable.
    EXPECT_TRUE(QCoro::waitFor(backend.probe()));
    EXPECT_EQ(QCoro::waitFor(backend.suggestReplies(u"Continue? [y/N]"_s)), QStringList());
    EXPECT_EQ(QCoro::waitFor(backend.describeActivity(u"make"_s)), std::nullopt);
    // The server did its part, so answers that cannot be parsed leave it reachable.
    EXPECT_TRUE(backend.isAvailable());
}

TEST_F(OllamaLLMTest, SummaryGrowsWithEachPieceWhateverTheChunking)
{
    Reply stream = Reply::json(200, FakeOllamaServer::chatStream({u"The program "_s, u""_s, u"asks to "_s,
                                                                  u"continue. "_s}),
                               {{"Content-Type", "application/x-ndjson"}});
    // Seven bytes at a time cut through the JSON lines, so the backend has to join the pieces
    // before it can parse them.
    stream.trickleBytes = 7;
    stream.interval = 1ms;
    server.route("POST", "/api/chat", stream);

    const Summary summary = collect(backend.summarizeQuestion(u"Continue? [y/N]"_s));

    EXPECT_TRUE(summary.finished);
    EXPECT_FALSE(summary.failed);
    // Each element is the whole text so far with the space at its end removed, not just the new
    // piece. The empty piece changes nothing, so four pieces give three elements.
    EXPECT_EQ(summary.elements,
              (QStringList{u"The program"_s, u"The program asks to"_s, u"The program asks to continue."_s}));
    const QJsonObject body = onlyChatRequest(server);
    // Unlike the other tasks this one streams and sends no format member, as the summary is free
    // text.
    EXPECT_EQ(body, (QJsonObject{
                        {u"model"_s, QString::fromLatin1(model)},
                        {u"messages"_s,
                         QJsonArray{QJsonObject{{u"role"_s, u"system"_s}, {u"content"_s, LLMPrompts::questionSummary()}},
                                    QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, u"Continue? [y/N]"_s}}}},
                        {u"stream"_s, true},
                    }));
    EXPECT_TRUE(backend.isAvailable());
}

TEST_F(OllamaLLMTest, SummaryStreamEndsAtDoneAndSkipsStrangeLines)
{
    QByteArray lines = FakeOllamaServer::chatStream({u"Asks "_s});
    // A line that is not JSON and an object without the expected members are both skipped and do
    // not fail the stream.
    lines.prepend("not json at all\n{\"unrelated\":1}\n");
    // A second stream after the first one's done line; its text must not reach the summary.
    lines.append(FakeOllamaServer::chatStream({u"for more"_s}));
    // Far more than the reply would need to arrive before the test gives up waiting for the hang-up.
    Reply slow = Reply::json(200, lines.append(QByteArray(256 * 1024, ' ')));
    // The padding of 256 * 1024 = 262144 bytes takes 4096 steps of 20 ms, about 82 s, far beyond
    // the 3 s total limit. A summary that ends without failure therefore did not wait for it.
    slow.trickleBytes = 64;
    slow.interval = 20ms;
    server.route("POST", "/api/chat", slow);

    const Summary summary = collect(backend.summarizeQuestion(u"Continue?"_s));

    EXPECT_TRUE(summary.finished);
    EXPECT_FALSE(summary.failed);
    EXPECT_EQ(summary.elements, QStringList{u"Asks"_s});
    EXPECT_TRUE(backend.isAvailable());
    // Reading stopped at the done line: the rest of the reply was not waited for.
    EXPECT_TRUE(test::waitUntil([this] { return !server.http().isConnectionOpen(0); }));
}

TEST_F(OllamaLLMTest, ABrokenSummaryStreamEndsAsFailedAndMarksTheServerUnreachable)
{
    QByteArray withoutItsEnd = FakeOllamaServer::chatStream({u"The "_s, u"build "_s, u"script "_s});
    // Removes the last line, the one that says done. The search starts before the final line feed,
    // finds the one that ends the line before, and + 1 keeps that one. With "a\nb\n" it starts at
    // index 2, finds index 1 and leaves the two bytes "a\n".
    withoutItsEnd.truncate(withoutItsEnd.lastIndexOf('\n', withoutItsEnd.size() - 2) + 1);
    // With "true" replaced no line says done, and 4000 copies go well past the stream limit of
    // 65536 bytes.
    Reply endless = Reply::json(200, FakeOllamaServer::chatStream({u"x"_s}).replace("true", "false").repeated(4000));
    endless.trickleBytes = 4096;
    endless.interval = 1ms;
    // The first 40 bytes stop inside a line, while the Content-Length set below promises 4000, so
    // the body is visibly cut short.
    Reply cutShort = Reply::json(200, FakeOllamaServer::chatStream({u"Half"_s}).left(40));
    cutShort.headers.emplaceBack("Content-Length", "4000");
    // In the first case the error line comes before a stream that is complete in itself, so the
    // error alone has to fail it.
    const std::pair<const char*, Reply> cases[] = {
        {"error line", Reply::json(200, FakeOllamaServer::chatStream({u"Partial "_s}).prepend(R"({"error":"gpu lost"})"
                                                                                              "\n"))},
        {"HTTP 404", Reply::json(404, R"({"error":"model not found"})")},
        {"endless stream", endless},
        {"line without end", Reply::json(200, QByteArray(2 * 1024 * 1024, '{'))},
        {"connection cut mid-line", cutShort},
        {"closed before the line that ends it", Reply::json(200, withoutItsEnd)},
        {"never answers", Reply::stall()},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        server.route("POST", "/api/chat", reply);
        // The case before has left the server unreachable, and without a good probe the summary
        // would not be requested.
        EXPECT_TRUE(QCoro::waitFor(backend.probe()));
        const Summary summary = collect(backend.summarizeQuestion(u"Continue?"_s));
        // A broken stream still emits finished, so a consumer that waits for the end does not hang
        // and has to ask hasFailed for the outcome.
        EXPECT_TRUE(summary.finished);
        EXPECT_TRUE(summary.failed);
        EXPECT_FALSE(backend.lastReachable());
    }
}

TEST_F(OllamaLLMTest, CancellingASummaryEndsTheRequestAndLeavesReachabilityAlone)
{
    server.route("POST", "/api/chat", Reply::stall());
    std::unique_ptr<LLMTextStream> stream = backend.summarizeQuestion(u"Continue?"_s);
    QSignalSpy finished(stream.get(), &LLMTextStream::finished);
    // The request has to be at the server before it is cancelled, or there would be no connection
    // to see closing.
    ASSERT_TRUE(test::waitUntil([this] { return server.requests().size() == 1; }));

    stream->cancel();

    EXPECT_TRUE(test::waitUntil([this] { return !server.http().isConnectionOpen(0); }));
    // Had the request ended by the 500 ms idle limit instead of the cancel, the server would now
    // count as unreachable.
    EXPECT_TRUE(backend.lastReachable());
    EXPECT_TRUE(backend.isAvailable());
    // The consumer cancelled by itself and gets no finished signal for it.
    EXPECT_EQ(finished.size(), 0);

    // Dropping the stream does the same.
    stream = backend.summarizeQuestion(u"Continue?"_s);
    ASSERT_TRUE(test::waitUntil([this] { return server.requests().size() == 2; }));
    stream.reset();
    // The second request came over a connection of its own, the one with index 1, as the first was
    // closed by the cancel.
    EXPECT_TRUE(test::waitUntil([this] { return !server.http().isConnectionOpen(1); }));
    EXPECT_TRUE(backend.isAvailable());
}

TEST_F(OllamaLLMTest, RequestsInFlightOutliveTheBackend)
{
    Reply slow = FakeOllamaServer::chatAnswer(uR"({"activity":"Compiling"})"_s);
    // Keeps both requests open long enough for the backend to be destroyed while they run.
    slow.delay = 100ms;
    server.route("POST", "/api/chat", slow);
    auto ollama = std::make_unique<OllamaLLM>(server.baseUrl(), QString::fromLatin1(model), shortLimits());

    auto task = ollama->describeActivity(u"make"_s);
    // Goes to the same route and so gets the activity answer; the test looks only at whether this
    // stream ends.
    std::unique_ptr<LLMTextStream> stream = ollama->summarizeQuestion(u"Continue?"_s);
    QSignalSpy finished(stream.get(), &LLMTextStream::finished);
    // From here on the requests must live on what they hold themselves and not on members of the
    // backend.
    ollama.reset();

    EXPECT_EQ(QCoro::waitFor(task), u"Compiling"_s);
    // Waiting for the task ran the event loop, so the stream may have ended already. The count is
    // asked first, because waiting for a signal that has been emitted before would time out.
    EXPECT_TRUE(finished.size() == 1 || finished.wait());
}

} // namespace
} // namespace velk
