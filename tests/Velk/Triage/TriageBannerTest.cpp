#include "../Detection/SettingsHome.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Detection/LLMPreference.h>
#include <Velk/Detection/LocalLLM.h>
#include <Velk/Detection/NetworkLLMBackendFactory.h>
#include <Velk/Triage/TriageBannerPresenter.h>

#include <support/FakeOllamaServer.h>
#include <support/WaitUntil.h>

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
    const struct {
        Mode mode;
        bool unreachable;
        bool available;
        TriageBanner expected;
    } cases[] = {
        {Mode::ollama, true, false, TriageBanner::ollamaNotRunning},
        {Mode::ollama, true, true, TriageBanner::ollamaNotRunning},
        // A chosen server is never asked to be chosen: it comes back by itself.
        {Mode::ollama, false, false, TriageBanner::none},
        {Mode::automatic, false, false, TriageBanner::llmUnavailable},
        {Mode::automatic, false, true, TriageBanner::none},
        {Mode::pemmican, false, false, TriageBanner::none},
        {Mode::pemmican, false, true, TriageBanner::none},
        {Mode::apple, false, false, TriageBanner::llmUnavailable},
        {Mode::apple, false, true, TriageBanner::none},
        {Mode::unset, true, false, TriageBanner::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseTriageBanner(c.mode, c.unreachable, c.available), c.expected) << toString(c.mode).toStdString();
}

class TriageBannerProbeTest : public ::testing::Test {
protected:
    // The application's order: the preference, the shared front configured from it, then the screen.
    void open(Mode mode, std::chrono::milliseconds recheck = 1h)
    {
        QSettings settings;
        settings.setValue(LLMPreference::modeKey, toString(mode));
        settings.setValue(LLMPreference::ollamaModelKey, u"llama3.2"_s);
        settings.setValue(LLMPreference::ollamaBaseURLKey, server->baseUrl());
        settings.sync();
        preference = std::make_unique<LLMPreference>(keychain, LLMPreference::Deployment{});
        OllamaLimits limits;
        limits.probe = 1s;
        front = std::make_unique<LocalLLM>(*preference, std::make_unique<NetworkLLMBackendFactory>(
                                                            PemmicanLLM::Runners{}, limits));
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
        server->route("POST", "/api/chat",
                      FakeOllamaServer::chatAnswer(uR"({"reasoning":"r","isWaitingForInput":true,"kind":"yesNo","question":"Deploy?"})"_s));
        const auto verdict = QCoro::waitFor(front->detectAttention(u"Deploy? [y/N]"_s));
        return verdict && verdict->question == u"Deploy?"_s;
    }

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
    ASSERT_TRUE(test::waitUntil([&] {
        return server->requests().size() == 2 && presenter->banner() == TriageBanner::ollamaNotRunning;
    }));
    EXPECT_FALSE(front->isChosenBackendAvailable());

    serve(200);
    const qsizetype before = server->requests().size();
    presenter->refreshOllamaReachability(); // "Retry"
    ASSERT_TRUE(test::waitUntil([&] { return presenter->banner() == TriageBanner::none; }));
    // One probe, of the chosen backend's own address, and detection uses the model again.
    ASSERT_EQ(server->requests().size(), before + 1);
    EXPECT_EQ(server->requests().last().path, "/api/tags");
    EXPECT_TRUE(front->isChosenBackendAvailable());
    EXPECT_TRUE(modelAnswers());
    EXPECT_EQ(presenter->banner(), TriageBanner::none);

    server.reset(); // the port is closed now
    presenter->refreshOllamaReachability();
    ASSERT_TRUE(test::waitUntil([&] { return presenter->banner() == TriageBanner::ollamaNotRunning; }));

    // Choosing the on-device model drops the Ollama note at once; on Linux nothing serves then.
    preference->useApple();
    EXPECT_FALSE(presenter->ollamaUnreachable());
    EXPECT_EQ(presenter->banner(), TriageBanner::llmUnavailable);
}

TEST_F(TriageBannerProbeTest, AServerStartedLaterIsFoundWithoutRetryAndTheNoteGoes)
{
    serve(500);
    open(Mode::ollama, 200ms);
    ASSERT_TRUE(test::waitUntil([&] { return presenter->banner() == TriageBanner::ollamaNotRunning; }));

    serve(200);
    ASSERT_TRUE(test::waitUntil([&] { return presenter->banner() == TriageBanner::none; }));
    EXPECT_TRUE(front->isChosenBackendAvailable());
    EXPECT_FALSE(front->isRecheckScheduled());
    EXPECT_TRUE(modelAnswers());
}

TEST_F(TriageBannerProbeTest, AnAnswerAboutAnAddressNoLongerChosenCountsForNothing)
{
    server->http().replyWith(Reply::stall());
    open(Mode::ollama);
    ASSERT_TRUE(test::waitUntil([&] { return server->requests().size() == 1; }));

    FakeOllamaServer working;
    preference->setOllamaBaseURL(working.baseUrl());
    ASSERT_TRUE(test::waitUntil([&] { return working.requests().size() == 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return front->isChosenBackendAvailable(); }));

    // The stalled probe of the old address fails only now.
    server->http().respond(0, Reply::json(500, "{}"));
    ASSERT_TRUE(test::waitUntil([&] { return !server->http().isConnectionOpen(0); }));
    EXPECT_FALSE(test::waitUntil([&] { return presenter->ollamaUnreachable(); }, std::chrono::milliseconds(300)));
    EXPECT_TRUE(front->isChosenBackendAvailable());
}

} // namespace
} // namespace velk
