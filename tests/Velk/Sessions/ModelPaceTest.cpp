// A terminal whose status line ticks above a waiting prompt, as an agent's screen looks while it works,
// asks the model at the deferred pace however fast the model answers, and a prompt only the model
// recognises gets its card although the line above it never stops changing.
#include "SessionFixture.h"

#include <Velk/Detection/OllamaLLM.h>

#include <support/FakeOllamaServer.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace velk;
using velk::test::FakeOllamaServer;
using velk::test::SessionFixture;
using velk::test::waitUntil;
using Reply = velk::test::LoopbackHttpServer::Reply;

namespace {

const QString ollamaModel = u"qwen2.5:3b"_s;

// A menu whose prompt no rule of the table takes, with a status line redrawn in place every 0.2 s (the
// cursor saved, moved up and put back) on the first row, above the menu, on the row right above the
// prompt, or, the cursor hidden, on the row below the prompt; the answer is echoed once the prompt is
// answered.
enum class Ticking { aboveTheMenu, rightAboveThePrompt, belowThePromptCursorHidden };

QByteArray tickingScript(Ticking where)
{
    const char* screen = where == Ticking::aboveTheMenu ? "Working 0\\nChoose the colour\\n  small\\n  large\\ncolour = '\n"
                         : where == Ticking::rightAboveThePrompt
                             ? "Choose the colour\\n  small\\n  large\\nWorking 0\\ncolour = '\n"
                             : "\\e[?25lChoose the colour\\n  small\\n  large\\ncolour = \\nWorking 0'\n";
    const char* row = where == Ticking::aboveTheMenu ? "1" : where == Ticking::rightAboveThePrompt ? "4" : "5";
    return QByteArray("clear\nprintf '")
        .append(screen)
        .append("( i=0; while sleep 0.2; do i=$((i+1)); printf '\\e7\\e[")
        .append(row)
        .append(R"(;1H\e[2KWorking %d\e8' "$i"; done ) &
ticker=$!
read -r answer
kill "$ticker"
printf '\nchose %s\n' "$answer"
)");
}

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The status line's count, or -1 before it shows.
int ticks(const TerminalSession& session)
{
    for (const QString& line : session.terminalView().visibleLines())
        if (line.startsWith(u"Working "_s))
            return line.mid(8).trimmed().toInt();
    return -1;
}

class ModelPaceTest : public ::testing::TestWithParam<std::chrono::milliseconds> {
protected:
    // An Ollama server that takes the parameter's time over every verdict and notes when each
    // detection request arrived.
    void serve(const QJsonObject& verdict, Ticking where = Ticking::aboveTheMenu)
    {
        Reply answer = FakeOllamaServer::chatAnswer(compact(verdict));
        answer.delay = GetParam();
        server.http().setHandler([this, answer](const FakeOllamaServer::Request& request) {
            if (request.path == "/api/tags")
                return Reply::json(200, R"({"models":[{"name":"qwen2.5:3b"}]})");
            if (!QString::fromUtf8(request.body).contains(u"isWaitingForInput"_s))
                return Reply::json(200, R"({"message":{"role":"assistant","content":""},"done":true})");
            arrivals.append(clock.elapsed());
            return answer;
        });
        OllamaLimits limits;
        limits.probe = 2s;
        fixture.factory->backend = std::make_shared<OllamaLLM>(server.baseUrl(), ollamaModel, limits);
        fixture.preference.useOllama(ollamaModel);
        clock.start();
        session = fixture.makeSession(fixture.home.path());
        session->start();
        session->terminalView().terminal().send("echo ready-$((6 * 7))\r");
        ASSERT_TRUE(SessionFixture::screenShows(*session, u"ready-42"_s));
        QFile script(fixture.home.path() + u"/tick.sh"_s);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(tickingScript(where));
        script.close();
        session->terminalView().terminal().send(QByteArray("bash '").append(script.fileName().toUtf8()).append("'\r"));
        ASSERT_TRUE(waitUntil([&] { return ticks(*session) >= 1; }));
    }

    // Every detection request came at least one deferred interval after the one before: the verdict
    // was waited for, and then the deferred delay.
    void expectTheDeferredPace()
    {
        for (qsizetype i = 1; i < arrivals.size(); ++i)
            EXPECT_GE(arrivals.at(i) - arrivals.at(i - 1), TerminalSession::deferredCheckDelay.count())
                << "request " << i << " of " << arrivals.size();
    }

    SessionFixture fixture;
    FakeOllamaServer server;
    QElapsedTimer clock;
    QList<qint64> arrivals;
    std::unique_ptr<TerminalSession> session;
};

} // namespace

TEST_P(ModelPaceTest, ATickingStatusLineCostsOneRequestPerDeferredInterval)
{
    serve(QJsonObject{{u"reasoning"_s, u"the program is busy"_s}, {u"isWaitingForInput"_s, false},
                      {u"kind"_s, u"generalInput"_s}});
    ASSERT_TRUE(waitUntil([&] { return arrivals.size() >= 6; }, 60s));
    expectTheDeferredPace();
    EXPECT_FALSE(session->needsAttention());
}

TEST_P(ModelPaceTest, APromptUnderATickingLineGetsTheModelsCardAndThePaceHolds)
{
    serve(QJsonObject{{u"reasoning"_s, u"a menu above a prompt"_s}, {u"isWaitingForInput"_s, true},
                      {u"kind"_s, u"interactiveMenu"_s}, {u"question"_s, u"Choose the colour"_s},
                      {u"options"_s, QJsonArray{u"small"_s, u"large"_s}}});
    ASSERT_TRUE(waitUntil([&] {
        return session->needsAttention() && session->attentionSignal()->source == AttentionSignal::Source::llm;
    }));
    EXPECT_EQ(session->attentionSignal()->question, u"Choose the colour"_s);
    // While the question is up and the line above ticks on, the model is not asked again.
    const qsizetype asked = arrivals.size();
    const int tickAtRaise = ticks(*session);
    ASSERT_TRUE(waitUntil([&] { return ticks(*session) >= tickAtRaise + 15; }));
    EXPECT_EQ(arrivals.size(), asked);
    EXPECT_TRUE(session->needsAttention());
    expectTheDeferredPace();

    session->deliverAnswer(u"small"_s);
    EXPECT_TRUE(SessionFixture::screenShows(*session, u"chose small"_s));
}

TEST_P(ModelPaceTest, AModelThatWordsTheQuestionItselfGetsItsCardUnderATickingLine)
{
    // The question as the model puts it is on no line of the screen: its verdict speaks of the rows at
    // the bottom, where the program waits, and those stand while the line above them ticks.
    serve(QJsonObject{{u"reasoning"_s, u"a menu above a prompt"_s}, {u"isWaitingForInput"_s, true},
                      {u"kind"_s, u"interactiveMenu"_s}, {u"question"_s, u"Which colour would you like?"_s},
                      {u"options"_s, QJsonArray{u"small"_s, u"large"_s}}});
    ASSERT_TRUE(waitUntil([&] {
        return session->needsAttention() && session->attentionSignal()->source == AttentionSignal::Source::llm;
    }));
    EXPECT_EQ(session->attentionSignal()->question, u"Which colour would you like?"_s);
    expectTheDeferredPace();

    session->deliverAnswer(u"large"_s);
    EXPECT_TRUE(SessionFixture::screenShows(*session, u"chose large"_s));
}

TEST_P(ModelPaceTest, AModelThatWordsTheQuestionItselfGetsItsCardWhileTheRowRightAboveThePromptTicks)
{
    // The program waits on the cursor's row; the row right above it changing makes no verdict stale.
    serve(QJsonObject{{u"reasoning"_s, u"a menu above a prompt"_s}, {u"isWaitingForInput"_s, true},
                      {u"kind"_s, u"interactiveMenu"_s}, {u"question"_s, u"Which colour would you like?"_s},
                      {u"options"_s, QJsonArray{u"small"_s, u"large"_s}}},
          Ticking::rightAboveThePrompt);
    ASSERT_TRUE(waitUntil([&] {
        return session->needsAttention() && session->attentionSignal()->source == AttentionSignal::Source::llm;
    }));
    EXPECT_EQ(session->attentionSignal()->question, u"Which colour would you like?"_s);
    EXPECT_GE(ticks(*session), 1);
    expectTheDeferredPace();

    session->deliverAnswer(u"small"_s);
    EXPECT_TRUE(SessionFixture::screenShows(*session, u"chose small"_s));
}

TEST_P(ModelPaceTest, AModelThatWordsTheQuestionItselfGetsItsCardWhileARowBelowThePromptTicksWithTheCursorHidden)
{
    // Without a cursor the program waits on no row of its own: the row that ticks under the prompt makes
    // no verdict stale while the rows the model was shown stand.
    serve(QJsonObject{{u"reasoning"_s, u"a menu above a prompt"_s}, {u"isWaitingForInput"_s, true},
                      {u"kind"_s, u"interactiveMenu"_s}, {u"question"_s, u"Which colour would you like?"_s},
                      {u"options"_s, QJsonArray{u"small"_s, u"large"_s}}},
          Ticking::belowThePromptCursorHidden);
    ASSERT_TRUE(waitUntil([&] {
        return session->needsAttention() && session->attentionSignal()->source == AttentionSignal::Source::llm;
    }));
    EXPECT_EQ(session->attentionSignal()->question, u"Which colour would you like?"_s);
    expectTheDeferredPace();

    session->deliverAnswer(u"large"_s);
    EXPECT_TRUE(SessionFixture::screenShows(*session, u"chose large"_s));
}

INSTANTIATE_TEST_SUITE_P(ModelTimes, ModelPaceTest, ::testing::Values(300ms, 1000ms),
                         [](const auto& info) { return std::to_string(info.param.count()) + "ms"; });
