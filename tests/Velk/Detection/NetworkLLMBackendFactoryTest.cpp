/*
 * Runs the backends made by NetworkLLMBackendFactory against fake local HTTP servers. The first
 * test goes from stored settings through LLMPreference and LocalLLM to an Ollama backend that
 * fails and recovers; the second asks the factory directly for a Pemmican backend. In both, a
 * probe starts without being asked for and its answer comes later through the event loop, hence
 * the waiting.
 */
#include <support/LogCapture.h>
#include "SettingsHome.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Detection/LLMPreference.h>
#include <Velk/Detection/LocalLLM.h>
#include <Velk/Detection/NetworkLLMBackendFactory.h>

#include <support/FakeOllamaServer.h>
#include <support/FakePemmicanServer.h>
#include <support/WaitUntil.h>

#include <QSettings>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk {
namespace {

using test::FakeOllamaServer;

// Four distinct ids to fill the struct; the tests here check neither of them in a request.
PemmicanLLM::Runners runners()
{
    return {u"0f8fad5b-d9cb-469f-a165-70867728950e"_s, u"7c9e6679-7425-40de-944b-e07fc1f90ae7"_s,
            u"b3f1c8a2-5d4e-4f6a-9b7c-1e2d3f4a5b6c"_s, u"e1f2a3b4-c5d6-47e8-9f0a-1b2c3d4e5f60"_s};
}

OllamaLimits shortOllamaLimits()
{
    // Only the probe limit is shortened; the other limits keep their defaults.
    OllamaLimits limits;
    limits.probe = 500ms;
    return limits;
}

TEST(NetworkLLMBackendFactory, LocalLLMFallsBackWhenTheOllamaServerDoesNotAnswer)
{
    test::SettingsHome home;
    FakeOllamaServer server;
    // Status 500 makes the first probe count as a failure although the server does answer.
    server.route("GET", "/api/tags", FakeOllamaServer::Reply::json(500, R"({"error":"starting"})"));
    QSettings().setValue(QString::fromLatin1(LLMPreference::modeKey), u"ollama"_s);
    QSettings().setValue(QString::fromLatin1(LLMPreference::ollamaModelKey), u"qwen2.5:3b"_s);
    // Stored before LLMPreference is built, so that the backend talks to the fake server and not
    // to the default address.
    QSettings().setValue(QString::fromLatin1(LLMPreference::ollamaBaseURLKey), server.baseUrl());
    Keychain keychain;
    LLMPreference preference(keychain, LLMPreference::Deployment{});
    // No on-device model is passed; the test only compares pointers with appleBackend and sends it
    // no request.
    LocalLLM localLLM(preference, std::make_unique<NetworkLLMBackendFactory>(runners(), shortOllamaLimits()));
    test::LogCapture log{"velk.detection"};

    localLLM.configure();

    // The reachability check starts at once; configuring warms nothing.
    ASSERT_TRUE(test::waitUntil([&] { return !localLLM.isChosenBackendAvailable(); }));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().at(0).path, QByteArray("/api/tags"));
    EXPECT_EQ(localLLM.effectiveBackend(), localLLM.appleBackend());
    EXPECT_EQ(log.count(u"LLM falling back to the on-device model — chosen backend (OllamaLLM) not available"_s), 1);

    // Warming probes again and loads the model even so.
    server.route("GET", "/api/tags", FakeOllamaServer::Reply::json(200, R"({"models":[{"name":"qwen2.5:3b"}]})"));
    QCoro::waitFor(localLLM.prewarm());
    ASSERT_EQ(server.requests("POST", "/api/generate").size(), 1);
    EXPECT_TRUE(localLLM.isChosenBackendAvailable());
    EXPECT_NE(localLLM.effectiveBackend(), localLLM.appleBackend());
}

TEST(NetworkLLMBackendFactory, MakesAPemmicanBackendAndProbesIt)
{
    test::FakePemmicanServer server("pmk_factory");
    NetworkLLMBackendFactory factory(runners());

    const std::shared_ptr<LLMBackend> backend = factory.makePemmican({u"pmk_factory"_s, server.baseUrl()});

    ASSERT_NE(std::dynamic_pointer_cast<PemmicanLLM>(backend), nullptr);
    // Holds before the probe has been answered: a new backend is taken as available.
    EXPECT_TRUE(backend->isAvailable());
    ASSERT_TRUE(test::waitUntil([&] { return server.requests().size() == 1; }));
    EXPECT_EQ(server.requests().at(0).path, QByteArray("/pm/api/runners"));
    EXPECT_EQ(server.requests().at(0).header("Authorization"), QByteArray("Bearer pmk_factory"));
    // The probe's answer arrives after the request: the backend counts the service as reachable.
    const auto pemmican = std::dynamic_pointer_cast<PemmicanLLM>(backend);
    EXPECT_TRUE(test::waitUntil([&] { return pemmican->lastReachable(); }));
}

} // namespace
} // namespace velk
