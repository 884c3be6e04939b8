// A model server that stumbles (an error status, a time-out, a stream cut short, a failed run) is
// asked again after the recheck interval; once it answers, it judges the prompts of real shells that
// went unjudged meanwhile, and their cards show the model's question, summary and replies.
#include "SessionFixture.h"

#include <Velk/AnswerSurface/QuestionCardModel.h>
#include <Velk/Detection/OllamaLLM.h>
#include <Velk/Detection/PemmicanLLM.h>

#include <support/FakeOllamaServer.h>
#include <support/FakePemmicanServer.h>
#include <support/LogCapture.h>
#include <support/MenuPrograms.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace velk;
using velk::test::FakeOllamaServer;
using velk::test::FakePemmicanServer;
using velk::test::SessionFixture;
using velk::test::waitUntil;
using Reply = velk::test::LoopbackHttpServer::Reply;

namespace {

constexpr auto recheckInterval = 300ms;
const QString ollamaModel = u"qwen2.5:3b"_s;
const QString summary = u"The script asks which colour to use."_s;
const QStringList replies{u"red"_s, u"blue"_s};

OllamaLimits shortOllamaLimits()
{
    OllamaLimits limits;
    limits.probe = 2s;
    limits.chat.idle = 1s;
    limits.chat.total = 5s;
    return limits;
}

QJsonObject verdict(const QString& question)
{
    return QJsonObject{
        {u"reasoning"_s, u"a list of choices above a prompt"_s},
        {u"isWaitingForInput"_s, true},
        {u"kind"_s, u"interactiveMenu"_s},
        {u"question"_s, question},
        {u"options"_s, QJsonArray{u"small"_s, u"large"_s}},
    };
}

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The model's verdict on the screen it is shown: the menu it names, the one of whichever question
// the screen asks.
Reply judgingByTheScreen(const QByteArray& body)
{
    const QString screen = QString::fromUtf8(body);
    return FakeOllamaServer::chatAnswer(
        compact(verdict(screen.contains(u"Choose the size"_s) ? u"Choose the size"_s : u"Choose the colour"_s)));
}

// An Ollama server whose chat endpoint answers each task by what it asks for: the streamed summary,
// the replies or the detection, each scripted apart. Requests are recorded by the fake.
class OllamaScript {
public:
    Reply tags = Reply::json(200, R"({"models":[{"name":"qwen2.5:3b"}]})");
    Reply detection = FakeOllamaServer::chatAnswer(compact(verdict(u"Choose the colour"_s)));
    // When set, answers the detection in place of `detection`.
    std::function<Reply(const QByteArray& body)> judge;
    Reply summaryStream = Reply::json(200, FakeOllamaServer::chatStream({u"The script "_s, u"asks which "_s,
                                                                         u"colour to use."_s}));
    Reply suggestions = FakeOllamaServer::chatAnswer(compact(QJsonObject{{u"replies"_s, QJsonArray{u"red"_s, u"blue"_s}}}));

    explicit OllamaScript(FakeOllamaServer& server)
        : m_server(server)
    {
        server.http().setHandler([this](const FakeOllamaServer::Request& request) {
            if (request.path == "/api/tags")
                return tags;
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            if (body.value(u"stream"_s).toBool())
                return summaryStream;
            const QJsonObject asked = body.value(u"format"_s).toObject().value(u"properties"_s).toObject();
            if (asked.contains(u"replies"_s))
                return suggestions;
            return judge ? judge(request.body) : detection;
        });
    }

    int detections() const { return count(u"isWaitingForInput"_s); }
    // The detection requests about the screen that shows `text`.
    int detectionsOf(const QString& text) const
    {
        int found = 0;
        for (const auto& request : m_server.requests("POST", "/api/chat")) {
            const QString body = QString::fromUtf8(request.body);
            found += body.contains(u"isWaitingForInput"_s) && body.contains(text) ? 1 : 0;
        }
        return found;
    }
    int summaries() const { return count(u"\"stream\":true"_s); }
    int probes() const { return int(m_server.requests("GET", "/api/tags").size()); }

private:
    int count(const QString& mark) const
    {
        int found = 0;
        for (const auto& request : m_server.requests("POST", "/api/chat"))
            found += QString::fromUtf8(request.body).contains(mark) ? 1 : 0;
        return found;
    }

    FakeOllamaServer& m_server;
};

class ModelDetectionRecoveryTest : public ::testing::Test {
protected:
    void choose(std::shared_ptr<LLMBackend> backend, LLMPreferenceMode mode)
    {
        fixture.localLLM.setRecheckInterval(recheckInterval);
        reachability.clear();
        fixture.factory->backend = std::move(backend);
        if (mode == LLMPreferenceMode::ollama)
            fixture.preference.useOllama(ollamaModel);
        else
            fixture.preference.usePemmican();
        session = fixture.makeSession(fixture.home.path());
        session->start();
        // The shell runs commands: its arithmetic answers, which its echo of the command does not show.
        session->terminalView().terminal().send("echo ready-$((6 * 7))\r");
        ASSERT_TRUE(SessionFixture::screenShows(*session, u"ready-42"_s));
    }

    std::unique_ptr<TerminalSession> startAnother()
    {
        auto another = fixture.makeSession(fixture.home.path());
        another->start();
        another->terminalView().terminal().send("echo ready-$((6 * 7))\r");
        EXPECT_TRUE(SessionFixture::screenShows(*another, u"ready-42"_s));
        return another;
    }

    // A list of choices over a prompt: no rule of the table takes it, so the model is asked.
    void ask(const QString& what) { ask(*session, what); }
    static void ask(TerminalSession& asking, const QString& what)
    {
        asking.terminalView().terminal().send(
            u"clear; printf 'Choose the %1\\n  small\\n  large\\n%1 = '; read z\r"_s.arg(what).toUtf8());
        ASSERT_TRUE(SessionFixture::screenShows(asking, u"Choose the "_s + what + u"\n"_s));
    }

    static bool hasTheModelsQuestion(const TerminalSession& asking, const QString& question)
    {
        return asking.needsAttention() && asking.attentionSignal()->source == AttentionSignal::Source::llm &&
               asking.attentionSignal()->question == question;
    }

    // The failed request took the server out of use; the recheck brought it back without a new
    // configuration.
    void expectTakenOutThenAskedAgain()
    {
        ASSERT_TRUE(waitUntil([&] { return reachability.size() >= 2; }));
        EXPECT_FALSE(reachability.at(0).at(0).toBool());
        EXPECT_TRUE(reachability.at(1).at(0).toBool());
        EXPECT_TRUE(fixture.localLLM.isChosenBackendAvailable());
        EXPECT_FALSE(fixture.localLLM.isRecheckScheduled());
    }

    // The card of the prompt the model found, filled by the model.
    void expectTheModelsCard(const QString& question = u"Choose the colour"_s)
    {
        ASSERT_TRUE(waitUntil([&] {
            return session->needsAttention() && session->attentionSignal()->source == AttentionSignal::Source::llm;
        }));
        EXPECT_EQ(session->attentionSignal()->question, question);
        QuestionCardModel card([this] { return fixture.localLLM.effectiveBackend(); });
        card.show(*session->attentionSignal(), session->previewLines());
        EXPECT_TRUE(waitUntil([&] { return card.summary() == summary && card.suggestions() == replies; }))
            << card.summary().value_or(QString()).toStdString();
    }

    SessionFixture fixture;
    QSignalSpy reachability{&fixture.localLLM, &LocalLLM::chosenServerReachabilityChanged};
    std::unique_ptr<TerminalSession> session;
};

} // namespace

TEST_F(ModelDetectionRecoveryTest, PromptsLeftUnjudgedWhileTheServerWasDownGetTheirCardsWhenItAnswersAgain)
{
    Reply stalled = Reply::stall();
    const std::pair<const char*, Reply> failures[] = {
        {"HTTP 500", Reply::json(500, R"({"error":"llama runner process has terminated"})")},
        {"no answer within the time-out", stalled},
        {"connection reset", Reply::reset()},
    };
    for (const auto& [name, failure] : failures) {
        SCOPED_TRACE(name);
        FakeOllamaServer server;
        OllamaScript script(server);
        script.detection = failure;
        // The server goes away: its model list does not answer either until it is back.
        script.tags = Reply::json(503, R"({"error":"unavailable"})");
        choose(std::make_shared<OllamaLLM>(server.baseUrl(), ollamaModel, shortOllamaLimits()), LLMPreferenceMode::ollama);
        const std::unique_ptr<TerminalSession> other = startAnother();

        // The request about the first prompt fails and takes the server out of use.
        ask(u"size"_s);
        ASSERT_TRUE(waitUntil([&] { return script.detectionsOf(u"Choose the size"_s) == 1 && !reachability.isEmpty(); }));
        EXPECT_FALSE(reachability.at(0).at(0).toBool());
        // The second prompt comes while the server is marked unreachable: its deferred check, due 1.5 s
        // after it showed, runs before the eighth recheck that follows it is due.
        ask(*other, u"colour"_s);
        const int probesWhenAsked = script.probes();
        ASSERT_TRUE(waitUntil([&] { return script.probes() >= probesWhenAsked + 8; }));
        EXPECT_FALSE(session->needsAttention());
        EXPECT_FALSE(other->needsAttention());
        EXPECT_EQ(script.detectionsOf(u"Choose the colour"_s), 0);

        // The server answers again: both screens are judged as they stand, their tabs never visited.
        script.judge = judgingByTheScreen;
        script.tags = Reply::json(200, R"({"models":[{"name":"qwen2.5:3b"}]})");
        ASSERT_TRUE(waitUntil([&] {
            return hasTheModelsQuestion(*session, u"Choose the size"_s) &&
                   hasTheModelsQuestion(*other, u"Choose the colour"_s);
        }));
        EXPECT_TRUE(fixture.localLLM.isChosenBackendAvailable());
        EXPECT_FALSE(fixture.localLLM.isRecheckScheduled());
        EXPECT_EQ(script.detectionsOf(u"Choose the size"_s), 2);
        EXPECT_EQ(script.detectionsOf(u"Choose the colour"_s), 1);
        other->terminate();
    }
}

TEST_F(ModelDetectionRecoveryTest, AMenuWhoseModelRequestsFailIsRaisedByTheHeuristicAndNotAgainWhenTheModelAnswers)
{
    // The server lists its model every time it is probed, and fails every detection.
    FakeOllamaServer server;
    OllamaScript script(server);
    script.detection = Reply::json(500, R"({"error":"llama runner process has terminated"})");
    choose(std::make_shared<OllamaLLM>(server.baseUrl(), ollamaModel, shortOllamaLimits()), LLMPreferenceMode::ollama);
    // An agent's pointer menu, read a key at a time, the cursor hidden.
    const QString menu = fixture.home.filePath(u"menu.py"_s);
    QFile file(menu);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(velk::test::menuKeysPython() + uR"py(import tty
rows = ['PostgreSQL', 'SQLite', 'MongoDB']
tty.setraw(0)
os.write(1, ('\x1b[?25lWhich database should the new service use?\r\n' +
             ''.join(('\u276f ' if i == 0 else '  ') + f'{i + 1}. {name}\r\n' for i, name in enumerate(rows)) +
             'Enter to select \u00b7 \u2191/\u2193 to navigate').encode())
os.write(1, f'\x1b[?25h\r\nchose-[{rows[choose(len(rows)) - 1]}]\r\n'.encode())
)py"_s.toUtf8());
    file.close();
    QElapsedTimer shown;
    session->terminalView().terminal().send(u"clear; /usr/bin/python3 %1\r"_s.arg(menu).toUtf8());
    ASSERT_TRUE(SessionFixture::screenShows(*session, u"Enter to select"_s));
    shown.start();

    ASSERT_TRUE(waitUntil([&] { return session->needsAttention(); }));
    // A figure to read, not a check: the deferred check waits 1.5 s, then the failed request.
    std::cout << "raised " << shown.elapsed() << " ms after the menu showed\n";
    const AttentionSignal raised = *session->attentionSignal();
    EXPECT_EQ(raised.source, AttentionSignal::Source::heuristic);
    EXPECT_EQ(raised.question, u"Which database should the new service use?"_s);
    EXPECT_GE(script.detectionsOf(u"Which database"_s), 1);
    const int notified = fixture.notifications.count;

    // The model answers again, about the same screen: the question is up already.
    velk::test::LogCapture log("velk.sessions");
    script.detection = FakeOllamaServer::chatAnswer(compact(verdict(u"Which database should the new service use?"_s)));
    ASSERT_TRUE(waitUntil([&] { return log.contains(u"LLM result: the question is up already"_s); }))
        << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(fixture.notifications.count, notified);
    EXPECT_EQ(fixture.notifications.withdrawn, 0);
    ASSERT_TRUE(session->needsAttention());
    EXPECT_EQ(session->attentionSignal()->id, raised.id);
    EXPECT_EQ(session->attentionSignal()->source, AttentionSignal::Source::heuristic);

    EXPECT_TRUE(session->deliverAnswer(u"2"_s));
    EXPECT_TRUE(SessionFixture::screenShows(*session, u"chose-[SQLite]"_s));
}

TEST_F(ModelDetectionRecoveryTest, ASummaryCutAfterThreeWordsShowsTheQuestionAndTheModelComesBack)
{
    FakeOllamaServer server;
    OllamaScript script(server);
    script.detection = FakeOllamaServer::chatAnswer(compact(verdict(u"Choose the size"_s)));
    // Three words, then the server goes away in the middle of the reply, before the line that ends it.
    QByteArray threeWords = FakeOllamaServer::chatStream({u"The "_s, u"build "_s, u"script "_s});
    threeWords.truncate(threeWords.lastIndexOf('\n', threeWords.size() - 2) + 1);
    Reply cut = Reply::json(200, threeWords.append(R"({"model":"fake","mess)"));
    cut.headers.emplaceBack("Content-Length", "4000");
    script.summaryStream = cut;
    choose(std::make_shared<OllamaLLM>(server.baseUrl(), ollamaModel, shortOllamaLimits()), LLMPreferenceMode::ollama);

    ask(u"size"_s);
    ASSERT_TRUE(waitUntil([&] { return session->needsAttention(); }));
    ASSERT_EQ(session->attentionSignal()->question, u"Choose the size"_s);
    QuestionCardModel card([this] { return fixture.localLLM.effectiveBackend(); });
    QStringList headlines;
    QObject::connect(&card, &QuestionCardModel::contentChanged, [&] { headlines.append(card.summary().value_or(QString())); });
    card.show(*session->attentionSignal(), session->previewLines());
    // The cut words showed while they came, and the question took their place when the stream broke.
    EXPECT_TRUE(waitUntil([&] { return headlines.contains(u"The build script"_s) && card.summary() == u"Choose the size"_s; }))
        << headlines.join(u" / "_s).toStdString();
    expectTakenOutThenAskedAgain();
    EXPECT_EQ(script.summaries(), 1);

    script.detection = FakeOllamaServer::chatAnswer(compact(verdict(u"Choose the colour"_s)));
    script.summaryStream = Reply::json(200, FakeOllamaServer::chatStream({u"The script "_s, u"asks which "_s,
                                                                          u"colour to use."_s}));
    session->deliverAnswer(u"small"_s);
    ask(u"colour"_s);
    expectTheModelsCard();
}

TEST_F(ModelDetectionRecoveryTest, APromptWhosePemmicanRunFailedGetsItsCardWhenTheServiceAnswersAgain)
{
    const PemmicanLLM::Runners runners{u"detect-1"_s, u"summarize-1"_s, u"suggest-1"_s, u"describe-1"_s};
    FakePemmicanServer server("pmk_recovery");
    server.setReadReply(runners.detect, FakePemmicanServer::runDocument(QJsonObject{
                                            {u"id"_s, u"run-1"_s}, {u"status"_s, u"failed"_s}, {u"error"_s, u"quota"_s}}));
    server.setProbeReply(Reply::json(503, R"({"error":"maintenance"})"));
    server.setOutput(runners.summarize, QJsonObject{{u"text"_s, summary}});
    server.setOutput(runners.suggest, QJsonObject{{u"replies"_s, QJsonArray{u"red"_s, u"blue"_s}}});
    const auto count = [&](const QByteArray& method, const char* pathEnd) {
        int found = 0;
        for (const auto& request : server.requests())
            found += request.method == method && request.path.endsWith(pathEnd) ? 1 : 0;
        return found;
    };
    PemmicanLimits limits;
    limits.probe = 2s;
    choose(std::make_shared<PemmicanLLM>(u"pmk_recovery"_s, server.baseUrl(), runners, limits),
           LLMPreferenceMode::pemmican);

    ask(u"colour"_s);
    ASSERT_TRUE(waitUntil([&] { return !reachability.isEmpty() && count("GET", "/api/runners") >= 2; }));
    EXPECT_FALSE(reachability.at(0).at(0).toBool());
    EXPECT_FALSE(session->needsAttention());
    const int runsWhenDown = count("POST", "/runs");

    server.setReadReply(runners.detect, FakePemmicanServer::runDocument(QJsonObject{
                                            {u"id"_s, u"run-2"_s},
                                            {u"status"_s, u"completed"_s},
                                            {u"output"_s, verdict(u"Choose the colour"_s)}}));
    server.setProbeReply(Reply::json(200, R"({"runners":[]})"));
    expectTakenOutThenAskedAgain();
    expectTheModelsCard();
    EXPECT_GT(count("POST", "/runs"), runsWhenDown);
}
