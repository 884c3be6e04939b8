#include "../Detection/SettingsHome.h"
#include "ScriptedActivityBackend.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Detection/LLMPreference.h>
#include <Velk/Triage/TriageBannerPresenter.h>

#include <support/LoopbackHttpServer.h>
#include <support/WaitUntil.h>

#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using Mode = LLMPreferenceMode;
using Reply = test::LoopbackHttpServer::Reply;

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
        {Mode::ollama, false, false, TriageBanner::llmUnavailable},
        {Mode::automatic, true, false, TriageBanner::llmUnavailable},
        {Mode::automatic, false, true, TriageBanner::none},
        {Mode::apple, false, false, TriageBanner::llmUnavailable},
        {Mode::pemmican, false, true, TriageBanner::none},
        {Mode::unset, true, false, TriageBanner::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseTriageBanner(c.mode, c.unreachable, c.available), c.expected) << toString(c.mode).toStdString();
}

class TriageBannerProbeTest : public ::testing::Test {
protected:
    void open(Mode mode)
    {
        QSettings settings;
        settings.setValue(LLMPreference::modeKey, toString(mode));
        settings.setValue(LLMPreference::ollamaModelKey, u"llama3.2"_s);
        settings.setValue(LLMPreference::ollamaBaseURLKey, server->url().toString());
        settings.sync();
        preference = std::make_unique<LLMPreference>(keychain, LLMPreference::Deployment{});
        presenter = std::make_unique<TriageBannerPresenter>(*preference, front);
    }
    // Probes again and waits for the server to see it and the answer to count.
    bool probeShows(TriageBanner expected)
    {
        presenter->refreshOllamaReachability();
        return test::waitUntil([&] { return presenter->banner() == expected; });
    }

    test::SettingsHome home;
    std::unique_ptr<test::LoopbackHttpServer> server = std::make_unique<test::LoopbackHttpServer>();
    Keychain keychain;
    test::ScriptedActivityBackend front;
    std::unique_ptr<LLMPreference> preference;
    std::unique_ptr<TriageBannerPresenter> presenter;
    int status = 200;
};

TEST_F(TriageBannerProbeTest, FollowsTheServerThroughSuccessErrorAndClosedPort)
{
    server->setHandler([this](const test::LoopbackHttpServer::Request&) {
        return Reply::json(status, R"({"models":[{"name":"llama3.2"}]})");
    });
    open(Mode::ollama);
    front.available = true;

    // Each step changes what shows, so the answer of that step's own probe is seen.
    status = 500;
    ASSERT_TRUE(probeShows(TriageBanner::ollamaNotRunning));
    ASSERT_EQ(server->requests().size(), 1);
    EXPECT_EQ(server->requests().last().path, "/api/tags");

    status = 200;
    ASSERT_TRUE(probeShows(TriageBanner::none)); // "Retry" once the server is back
    EXPECT_EQ(server->requests().size(), 2);

    server.reset(); // the port is closed now
    ASSERT_TRUE(probeShows(TriageBanner::ollamaNotRunning));

    // Choosing the on-device model drops the Ollama note at once; on Linux nothing serves then.
    front.available = false;
    preference->useApple();
    EXPECT_FALSE(presenter->ollamaUnreachable());
    EXPECT_EQ(presenter->banner(), TriageBanner::llmUnavailable);
}

TEST_F(TriageBannerProbeTest, AnAnswerAboutAnAddressNoLongerChosenCountsForNothing)
{
    server->replyWith(Reply::stall());
    open(Mode::ollama);
    presenter->refreshOllamaReachability();
    ASSERT_TRUE(test::waitUntil([&] { return server->requests().size() == 1; }));

    test::LoopbackHttpServer working;
    working.replyWith(Reply::json(200, R"({"models":[]})"));
    preference->setOllamaBaseURL(working.url().toString());
    ASSERT_TRUE(test::waitUntil([&] { return working.requests().size() == 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return !presenter->ollamaUnreachable(); }));

    // The stalled probe of the old address fails only now.
    server->respond(0, Reply::json(500, "{}"));
    ASSERT_TRUE(test::waitUntil([&] { return !server->isConnectionOpen(0); }));
    EXPECT_FALSE(test::waitUntil([&] { return presenter->ollamaUnreachable(); }, std::chrono::milliseconds(300)));
}

} // namespace
} // namespace velk
