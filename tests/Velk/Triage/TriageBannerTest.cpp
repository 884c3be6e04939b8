/*
 * Checks which note the triage screen shows about the language model, first as a pure choice from
 * four inputs and then against fake HTTP servers on this machine. The fixture stores the settings,
 * builds the preference, the shared front and the presenter in that order, and lets configuration
 * send the first probe. The tests change what a server answers, or which one is chosen, and wait
 * for the banner to follow. Counting the requests a server received shows which probe caused a
 * change, so those tests need the recheck timer kept out of the way.
 */
#include "../Detection/SettingsHome.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Detection/LLMPreference.h>
#include <Velk/Detection/LocalLLM.h>
#include <Velk/Detection/NetworkLLMBackendFactory.h>
#include <Velk/Triage/TriageBannerPresenter.h>

#include <support/FakeOllamaServer.h>
#include <support/FakePemmicanServer.h>
#include <support/WaitUntil.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk {
namespace {

using Mode = LLMPreferenceMode;
using Reply = test::LoopbackHttpServer::Reply;
using test::FakeOllamaServer;

TEST(TriageBanner, OllamaNoteWinsAndUnsetShowsNothing)
{
    // For Ollama the unreachable flag wins even when the backend counts as available. With unset,
    // the flags make no difference: the last row sets two of them and still expects no note.
    const struct {
        Mode mode;
        bool unreachable;
        bool available;
        bool lacksModel;
        TriageBanner expected;
    } cases[] = {
        {Mode::ollama, true, false, false, TriageBanner::ollamaNotRunning},
        {Mode::ollama, true, true, false, TriageBanner::ollamaNotRunning},
        // A chosen server is never asked to be chosen: it comes back by itself, or says what it lacks.
        {Mode::ollama, false, false, false, TriageBanner::none},
        {Mode::ollama, false, false, true, TriageBanner::ollamaHasNoModel},
        {Mode::automatic, false, false, true, TriageBanner::ollamaHasNoModel},
        {Mode::automatic, false, false, false, TriageBanner::llmUnavailable},
        {Mode::automatic, false, true, false, TriageBanner::none},
        {Mode::pemmican, false, false, false, TriageBanner::pemmicanUnavailable},
        {Mode::pemmican, false, true, false, TriageBanner::none},
        {Mode::apple, false, false, false, TriageBanner::llmUnavailable},
        {Mode::apple, false, true, false, TriageBanner::none},
        {Mode::unset, true, false, true, TriageBanner::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseTriageBanner(c.mode, c.unreachable, c.available, c.lacksModel), c.expected)
            << toString(c.mode).toStdString() << " lacks model " << c.lacksModel;
    // Only the notes about a chosen server that can come back offer to ask it again.
    EXPECT_TRUE(triageBannerOffersRetry(TriageBanner::ollamaNotRunning));
    EXPECT_TRUE(triageBannerOffersRetry(TriageBanner::pemmicanUnavailable));
    EXPECT_FALSE(triageBannerOffersRetry(TriageBanner::ollamaHasNoModel));
    EXPECT_FALSE(triageBannerOffersRetry(TriageBanner::llmUnavailable));
}

// Holds a whole chain from stored settings to banner, with a fake Ollama server at its end.
// Nothing is built until a test calls open(), so a test can first decide what the server will
// answer to the probe that open() causes.
class TriageBannerProbeTest : public ::testing::Test {
protected:
    // The application's order: the preference, the shared front configured from it, then the screen.
    void open(Mode mode, std::chrono::milliseconds recheck = 1h, const QString& model = u"llama3.2"_s,
              const LLMPreference::Deployment& deployment = {}, const PemmicanLLM::Runners& runners = {})
    {
        // The values go into the settings before the preference is built, so it starts out with
        // the test's mode, model and server address.
        QSettings settings;
        settings.setValue(LLMPreference::modeKey, toString(mode));
        settings.setValue(LLMPreference::ollamaModelKey, model);
        settings.setValue(LLMPreference::ollamaBaseURLKey, server->baseUrl());
        settings.sync();
        preference = std::make_unique<LLMPreference>(keychain, deployment);
        OllamaLimits limits;
        // A probe gives up after one second, which keeps a server that does not answer from
        // holding up a test for long.
        limits.probe = 1s;
        PemmicanLimits pemmicanLimits;
        pemmicanLimits.probe = 1s;
        front = std::make_unique<LocalLLM>(*preference, std::make_unique<NetworkLLMBackendFactory>(
                                                            runners, limits, pemmicanLimits));
        // The interval is set before configure(), which sends the first probe. With the default of
        // one hour no recheck falls within a test, so request counts stay exact; tests about
        // rechecking pass 200 ms.
        front->setRecheckInterval(recheck);
        front->configure();
        presenter = std::make_unique<TriageBannerPresenter>(*preference, *front);
    }
    void serve(int status)
    {
        server->route("GET", "/api/tags", Reply::json(status, R"({"models":[{"name":"llama3.2"}]})"));
    }
    // The model's verdict reaches whoever asks through the shared front.
    bool modelAnswers()
    {
        // The route is set anew on each call, and the question in the scripted answer is what the
        // check below looks for. Getting it back shows that the request went to the server and the
        // reply was parsed.
        server->route("POST", "/api/chat",
                      FakeOllamaServer::chatAnswer(uR"({"reasoning":"r","isWaitingForInput":true,"kind":"yesNo","question":"Deploy?"})"_s));
        const auto verdict = QCoro::waitFor(front->detectAttention(u"Deploy? [y/N]"_s));
        return verdict && verdict->question == u"Deploy?"_s;
    }

    // Members are destroyed in reverse order: the presenter goes before the front and the
    // preference it refers to, and the settings home, made first, outlasts them all.
    test::SettingsHome home;
    std::unique_ptr<FakeOllamaServer> server = std::make_unique<FakeOllamaServer>();
    Keychain keychain;
    std::unique_ptr<LLMPreference> preference;
    std::unique_ptr<LocalLLM> front;
    std::unique_ptr<TriageBannerPresenter> presenter;
};

TEST_F(TriageBannerProbeTest, RetryProbesTheChosenBackendAndBringsTheModelBack)
{
    serve(500);
    open(Mode::ollama);
    // The screen appears while the server is down: the probe made at configuration and its own fail.
    presenter->refreshOllamaReachability();
    // Two requests must have come in, one from configuration and one from the refresh. Waiting for
    // the banner alone could end after the first, and the late second one would upset the count
    // taken below.
    ASSERT_TRUE(test::waitUntil([&] {
        return server->requests().size() == 2 && presenter->banner() == TriageBanner::ollamaNotRunning;
    }));
    EXPECT_FALSE(front->isChosenBackendAvailable());

    serve(200);
    // Taken before the retry, so that exactly one further request can be checked afterwards.
    const qsizetype before = server->requests().size();
    presenter->refreshOllamaReachability(); // "Retry"
    ASSERT_TRUE(test::waitUntil([&] { return presenter->banner() == TriageBanner::none; }));
    // One probe, of the chosen backend's own address, and detection uses the model again.
    ASSERT_EQ(server->requests().size(), before + 1);
    EXPECT_EQ(server->requests().last().path, "/api/tags");
    EXPECT_TRUE(front->isChosenBackendAvailable());
    EXPECT_TRUE(modelAnswers());
    EXPECT_EQ(presenter->banner(), TriageBanner::none);

    // From here a probe fails to connect at all, where earlier it got a reply with status 500;
    // both must lead to the same note.
    server.reset(); // the port is closed now
    presenter->refreshOllamaReachability();
    ASSERT_TRUE(test::waitUntil([&] { return presenter->banner() == TriageBanner::ollamaNotRunning; }));

    // Choosing the on-device model drops the Ollama note at once; on Linux nothing serves then.
    preference->useApple();
    // Checked without waiting: the change of mode has to take effect before useApple() returns.
    EXPECT_FALSE(presenter->ollamaUnreachable());
    EXPECT_EQ(presenter->banner(), TriageBanner::llmUnavailable);
}

TEST_F(TriageBannerProbeTest, AServerStartedLaterIsFoundWithoutRetryAndTheNoteGoes)
{
    serve(500);
    // The short interval lets the front probe again by itself, since this test never calls the
    // presenter's refresh.
    open(Mode::ollama, 200ms);
    ASSERT_TRUE(test::waitUntil([&] { return presenter->banner() == TriageBanner::ollamaNotRunning; }));

    serve(200);
    ASSERT_TRUE(test::waitUntil([&] { return presenter->banner() == TriageBanner::none; }));
    EXPECT_TRUE(front->isChosenBackendAvailable());
    // Once the server has answered, no further recheck stays planned.
    EXPECT_FALSE(front->isRecheckScheduled());
    EXPECT_TRUE(modelAnswers());
}

TEST_F(TriageBannerProbeTest, AnAnswerAboutAnAddressNoLongerChosenCountsForNothing)
{
    // The server takes the request but holds back its reply, so the first probe stays open until
    // the test answers it.
    server->http().replyWith(Reply::stall());
    open(Mode::ollama);
    // The probe must have reached the old server before the address changes; it is then request 0,
    // the one answered late below.
    ASSERT_TRUE(test::waitUntil([&] { return server->requests().size() == 1; }));

    FakeOllamaServer working;
    // Setting the address is enough to have the new server probed; the test does not call
    // configure() again.
    preference->setOllamaBaseURL(working.baseUrl());
    ASSERT_TRUE(test::waitUntil([&] { return working.requests().size() == 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return front->isChosenBackendAvailable(); }));

    // The stalled probe of the old address fails only now.
    server->http().respond(0, Reply::json(500, "{}"));
    ASSERT_TRUE(test::waitUntil([&] { return !server->http().isConnectionOpen(0); }));
    // This wait is meant to run out: for 300 ms the late failure gets its chance to raise the
    // note, and it must not.
    EXPECT_FALSE(test::waitUntil([&] { return presenter->ollamaUnreachable(); }, std::chrono::milliseconds(300)));
    EXPECT_TRUE(front->isChosenBackendAvailable());
}

TEST_F(TriageBannerProbeTest, OllamaWithoutAModelChosenTakesItsFirstModelOrSaysOneMustBePulled)
{
    // The stored mode is in force when the chain is built; thenOllama switches to Ollama
    // afterwards, through the live preference.
    struct Case {
        const char* name;
        Mode stored;
        bool thenOllama;
    };
    const Case cases[] = {
        {"auto with Ollama running", Mode::automatic, false},
        {"Ollama chosen before any model was", Mode::ollama, false},
        {"Ollama chosen after auto", Mode::automatic, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The presenter and the front refer to the preference that open() is about to replace, so
        // they go first, the presenter before the front it also refers to.
        presenter.reset();
        front.reset();
        // No model chosen and none installed: the chosen server answers, but nothing can serve.
        server->setModels({});
        // The empty last argument stores an empty model name in place of the default llama3.2, so
        // no model counts as chosen.
        open(c.stored, 200ms, {});
        if (c.thenOllama)
            preference->setModeSelection(Mode::ollama);
        ASSERT_TRUE(test::waitUntil([&] { return presenter->banner() == TriageBanner::ollamaHasNoModel; }));
        EXPECT_EQ(triageBannerText(presenter->banner()),
                  u"Ollama has no model installed. Pull one in Settings to enable detection."_s);
        EXPECT_FALSE(front->isChosenBackendAvailable());

        // A model pulled meanwhile (from a terminal, say) is found by the next recheck and taken.
        server->setModels({u"llama3.2:1b"_s, u"qwen2.5:3b"_s});
        ASSERT_TRUE(test::waitUntil([&] { return presenter->banner() == TriageBanner::none; }));
        EXPECT_TRUE(front->isChosenBackendAvailable());
        EXPECT_FALSE(front->isRecheckScheduled());
        EXPECT_TRUE(modelAnswers());
        // The server lives through all the cases and keeps their requests, so the last chat
        // request is the one modelAnswers() has just made. Its body names the model used, here the
        // first of the two installed.
        const QJsonObject asked = QJsonDocument::fromJson(server->requests("POST", "/api/chat").last().body).object();
        EXPECT_EQ(asked.value(u"model"_s).toString(), u"llama3.2:1b"_s);
        EXPECT_TRUE(preference->ollamaModel().isEmpty()) << "the choice stays the user's";
    }
}

TEST_F(TriageBannerProbeTest, AFailingPemmicanShowsTheUnavailableNoteAndRetryBringsItBack)
{
    const PemmicanLLM::Runners runners{u"detect-1"_s, u"summarize-1"_s, u"suggest-1"_s, u"describe-1"_s};
    test::FakePemmicanServer pemmican("pmk_banner");
    // A detection run will come back with the status failed. Probes do not start a run, so the
    // backend still counts as usable until the first detection.
    pemmican.setReadReply(runners.detect, test::FakePemmicanServer::runDocument(QJsonObject{
                                              {u"id"_s, u"run-1"_s}, {u"status"_s, u"failed"_s}, {u"error"_s, u"quota"_s}}));
    // The deployment points at the fake server and carries the same value the server was built
    // with. The long interval leaves the retry as the one thing that can bring the service back.
    open(Mode::pemmican, 1h, {}, LLMPreference::Deployment{pemmican.baseUrl(), u"pmk_banner"_s}, runners);
    ASSERT_TRUE(test::waitUntil([&] { return pemmican.requests().size() == 1; }));
    EXPECT_EQ(presenter->banner(), TriageBanner::none);

    // A run fails: the chosen service is out of use, and the note says so with a way to ask again.
    EXPECT_EQ(QCoro::waitFor(front->detectAttention(u"Deploy? [y/N]"_s)), std::nullopt);
    // No wait is needed: the note is already in place when the failed detection returns.
    EXPECT_EQ(presenter->banner(), TriageBanner::pemmicanUnavailable);
    EXPECT_TRUE(triageBannerOffersRetry(presenter->banner()));
    EXPECT_FALSE(triageBannerText(presenter->banner()).contains(u"chosen in Settings"_s));

    const qsizetype before = pemmican.requests().size();
    presenter->refreshOllamaReachability(); // "Retry"
    ASSERT_TRUE(test::waitUntil([&] { return presenter->banner() == TriageBanner::none; }));
    ASSERT_EQ(pemmican.requests().size(), before + 1);
    // The retry asks for the list of runners and starts no run, so the detection reply that still
    // says failed does not come into play.
    EXPECT_TRUE(pemmican.requests().last().path.endsWith("/api/runners"));
    EXPECT_TRUE(front->isChosenBackendAvailable());
}

} // namespace
} // namespace velk
