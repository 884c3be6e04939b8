/*
 * Exercises how LocalLLM picks the backend for a request: the one chosen in the preference while
 * it is available, otherwise the on-device model. The fixture stores the settings, builds the
 * preference and a fake factory and configures LocalLLM, which afterwards follows changes of the
 * preference. Tests steer the outcome through the fake's availability, reachability and probe
 * answers and through the scripted on-device model. They read it back from recorded calls and the
 * captured log.
 */
#include <support/LogCapture.h>
#include "FakeLLMBackend.h"
#include "ScriptedOnDeviceModel.h"
#include "SettingsHome.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Detection/LLMPreference.h>
#include <Velk/Detection/LocalLLM.h>

#include <support/WaitUntil.h>

#include <QJsonArray>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk {
namespace {

using test::FakeBackendFactory;

// The whole fallback line, with the class name of the fake backend in it; a change of the wording
// or of that name breaks the counts below.
const QString fallbackLine = u"LLM falling back to the on-device model — chosen backend (FakeOllamaBackend) not available"_s;

class LocalLLMTest : public ::testing::Test {
protected:
    // The application's order: the preference from the settings, then LocalLLM, then configure().
    void start(const QVariant& storedMode)
    {
        QSettings().setValue(QString::fromLatin1(LLMPreference::modeKey), storedMode);
        QSettings().setValue(QString::fromLatin1(LLMPreference::ollamaModelKey), u"llama3.2"_s);
        preference = std::make_unique<LLMPreference>(keychain, LLMPreference::Deployment{});
        auto ownedFactory = std::make_unique<FakeBackendFactory>();
        // The factory moves into LocalLLM, so this plain pointer is how tests reach what it
        // recorded. It is valid only while that LocalLLM lives, and each start replaces both.
        factory = ownedFactory.get();
        localLLM = std::make_unique<LocalLLM>(*preference, std::move(ownedFactory),
                                              std::make_shared<AppleFoundationLLM>(model));
        localLLM->configure();
    }

    // Declared first, so it is set up before the other members and torn down after them.
    test::SettingsHome home;
    Keychain keychain;
    // Shared with the AppleFoundationLLM built in start, so a test can change its availability and
    // replies before or after that.
    std::shared_ptr<test::ScriptedOnDeviceModel> model = std::make_shared<test::ScriptedOnDeviceModel>();
    test::LogCapture log{"velk.detection"};
    std::unique_ptr<LLMPreference> preference;
    FakeBackendFactory* factory = nullptr;
    // Declared after the preference it is built on, so it is destroyed before it.
    std::unique_ptr<LocalLLM> localLLM;
};

TEST_F(LocalLLMTest, EachStoredModeBuildsItsBackend)
{
    struct Case {
        const char* name;
        QVariant stored;
        QString logged;
        bool ollama;
    };
    // A missing or unrecognised mode counts as unset, and case matters: "Ollama" is not "ollama".
    // Of the modes here, auto and ollama make a backend through the factory.
    const Case cases[] = {
        {"unset", u"unset"_s, u"unset"_s, false},
        {"auto", u"auto"_s, u"auto"_s, true},
        {"apple", u"apple"_s, u"apple"_s, false},
        {"ollama", u"ollama"_s, u"ollama"_s, true},
        {"unknown text", u"Ollama"_s, u"unset"_s, false},
        {"absent", QVariant(), u"unset"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, and the check below expects the mode line to be the only
        // one logged.
        log.clear();
        start(c.stored);
        EXPECT_EQ(log.lines(), QStringList{u"LLM backend mode: "_s + c.logged});
        EXPECT_EQ(localLLM->isChosenBackendOnDevice(), !c.ollama);
        ASSERT_EQ(factory->ollamaCalls.size(), c.ollama ? 1 : 0);
        if (c.ollama) {
            // No base URL was stored, so this is the default address.
            EXPECT_EQ(factory->ollamaCalls[0].baseURL, u"http://localhost:11434"_s);
            EXPECT_EQ(factory->ollamaCalls[0].model, u"llama3.2"_s);
            EXPECT_EQ(localLLM->backend(), factory->lastMade);
        } else {
            EXPECT_EQ(localLLM->backend(), localLLM->appleBackend());
        }
        // With the empty Deployment from start, auto leads to Ollama as well.
        EXPECT_TRUE(factory->pemmicanCalls.isEmpty());
    }
}

TEST_F(LocalLLMTest, AnAvailableChosenBackendServesEveryRequest)
{
    start(u"ollama"_s);
    auto ollama = factory->lastMade;
    ollama->detection = AttentionDetectionResult{AttentionKind::yesNo, u"Proceed?"_s, {}, u""_s, u"asks"_s};

    EXPECT_TRUE(localLLM->isAvailable());
    EXPECT_EQ(localLLM->effectiveBackend(), ollama);
    EXPECT_EQ(QCoro::waitFor(localLLM->detectAttention(u"Proceed? [y/N]"_s)), ollama->detection);
    EXPECT_EQ(QCoro::waitFor(localLLM->suggestReplies(u"Proceed? [y/N]"_s)), QStringList{u"y"_s});
    EXPECT_EQ(QCoro::waitFor(localLLM->describeActivity(u"ctest"_s)), u"Running Tests"_s);
    // The stream is not read; the fake has noted the text by the time the call returns, which
    // makes this the fourth entry below.
    localLLM->summarizeQuestion(u"Proceed?"_s);
    EXPECT_EQ(ollama->texts.size(), 4);
    EXPECT_TRUE(model->requests.isEmpty());
    EXPECT_EQ(log.count(fallbackLine), 0);
}

TEST_F(LocalLLMTest, AnUnreachableChosenBackendFallsBackToTheOnDeviceModelLoggingOncePerConfiguration)
{
    start(u"auto"_s);
    // The fake stays the chosen backend but reports itself unavailable, which is what separates
    // the checks on the chosen backend from those on LocalLLM as a whole.
    factory->lastMade->available = false;
    model->replies = {QJsonObject{{u"reasoning"_s, u"y/N at the bottom"_s},
                                  {u"isWaitingForInput"_s, true},
                                  {u"kind"_s, u"yesNo"_s},
                                  {u"question"_s, u"Proceed? [y/N]"_s},
                                  {u"options"_s, QJsonArray()}}};

    EXPECT_TRUE(localLLM->isAvailable()); // the on-device model can serve
    EXPECT_FALSE(localLLM->isChosenBackendAvailable());
    EXPECT_TRUE(localLLM->isOnDeviceModelAvailable());
    const auto result = QCoro::waitFor(localLLM->detectAttention(u"Proceed? [y/N]"_s));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->kind, AttentionKind::yesNo);
    EXPECT_EQ(localLLM->effectiveBackend(), localLLM->appleBackend());
    EXPECT_EQ(QCoro::waitFor(localLLM->suggestReplies(u"x"_s)), QStringList());
    EXPECT_TRUE(factory->lastMade->texts.isEmpty());
    // Several calls have met the unavailable backend by now, but the line is logged only at the
    // first of them.
    EXPECT_EQ(log.count(fallbackLine), 1);

    preference->useOllama(u""_s); // a new configuration re-arms the line
    factory->lastMade->available = false;
    // Asking for the effective backend is enough to log the fallback; the second call must not add
    // a line, so the total is 1 + 1 = 2.
    localLLM->effectiveBackend();
    localLLM->effectiveBackend();
    EXPECT_EQ(log.count(fallbackLine), 2);
    EXPECT_EQ(log.count(u"LLM backend mode: ollama"_s), 1);
}

TEST_F(LocalLLMTest, WithoutAnyModelTheFallbackGivesEmptyResults)
{
    // With neither model able to serve, a request ends in nullopt and the fallback is still logged
    // once.
    model->available = false;
    start(u"ollama"_s);
    factory->lastMade->available = false;

    EXPECT_FALSE(localLLM->isAvailable());
    EXPECT_EQ(QCoro::waitFor(localLLM->detectAttention(u"Proceed? [y/N]"_s)), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(localLLM->describeActivity(u"ctest"_s)), std::nullopt);
    EXPECT_EQ(log.count(fallbackLine), 1);
}

TEST_F(LocalLLMTest, AChosenBackendThatBecomesReachableIsUsedAgainWithoutAConfiguration)
{
    start(u"ollama"_s);
    const auto ollama = factory->lastMade;
    ollama->available = false;
    EXPECT_EQ(localLLM->effectiveBackend(), localLLM->appleBackend());
    ollama->available = true;
    // Availability is asked at each call and not remembered, so the switch back needs no
    // configure.
    EXPECT_EQ(localLLM->effectiveBackend(), ollama);
}

TEST_F(LocalLLMTest, AChosenServerThatStopsAnsweringIsAskedAgainEachIntervalUntilItAnswers)
{
    start(u"ollama"_s);
    localLLM->setRecheckInterval(50ms);
    const auto ollama = factory->lastMade;
    // The first recheck gets this answer; the second is expected to find the server back, which
    // makes two probes in all.
    ollama->probeAnswers = {false};
    QSignalSpy reachability(localLLM.get(), &LocalLLM::chosenServerReachabilityChanged);

    ollama->reachability.recordFailure(); // a request it did not serve
    EXPECT_FALSE(localLLM->isChosenBackendAvailable());
    EXPECT_TRUE(localLLM->isRecheckScheduled());
    // The first recheck finds the server still down, the next one finds it back.
    ASSERT_TRUE(test::waitUntil([&] { return localLLM->isChosenBackendAvailable(); }));
    EXPECT_EQ(ollama->probes, 2);
    EXPECT_FALSE(localLLM->isRecheckScheduled());
    EXPECT_EQ(localLLM->effectiveBackend(), ollama);
    // One signal for the loss and one for the return: the failed recheck in between changes
    // nothing and stays silent.
    ASSERT_EQ(reachability.size(), 2);
    EXPECT_FALSE(reachability.at(0).at(0).toBool());
    EXPECT_TRUE(reachability.at(1).at(0).toBool());

    // Failures in a row do not ask it sooner than one interval after the first.
    localLLM->setRecheckInterval(1h);
    ollama->reachability.recordFailure();
    ollama->reachability.recordFailure();
    EXPECT_FALSE(test::waitUntil([&] { return ollama->probes > 2; }, 200ms));
    EXPECT_TRUE(localLLM->isRecheckScheduled());

    // Another configuration drops the recheck of the backend it replaces; the on-device model has none.
    preference->useApple();
    EXPECT_FALSE(localLLM->isRecheckScheduled());
    // The local pointer keeps the replaced backend alive, so it can still report a failure;
    // LocalLLM must no longer react to it.
    ollama->reachability.recordFailure();
    EXPECT_FALSE(localLLM->isRecheckScheduled());
}

TEST_F(LocalLLMTest, UnsetBehavesAsTheOnDeviceModelAndNeverLogsAFallback)
{
    model->available = false;
    start(u"unset"_s);
    EXPECT_FALSE(localLLM->isAvailable());
    EXPECT_EQ(localLLM->effectiveBackend(), localLLM->appleBackend());
    EXPECT_EQ(QCoro::waitFor(localLLM->detectAttention(u"Proceed?"_s)), std::nullopt);
    // The on-device model is the choice itself here, so its being unavailable is no fallback.
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.startsWith(u"LLM falling back"_s)) << line.toStdString();
}

TEST_F(LocalLLMTest, PrewarmWarmsTheChosenBackendAndTheOnDeviceOne)
{
    start(u"apple"_s);
    localLLM->prewarm();
    // The chosen backend and the on-device one are the same here, and it is warmed once, not
    // twice.
    EXPECT_EQ(model->prewarmedInstructions.size(), 1);

    preference->useAuto();
    localLLM->prewarm();
    EXPECT_EQ(factory->lastMade->prewarms, 1);
    EXPECT_EQ(model->prewarmedInstructions.size(), 1); // the warm session is made once
}

TEST_F(LocalLLMTest, ARequestInFlightKeepsItsBackendAcrossAReconfiguration)
{
    start(u"ollama"_s);
    // A weak pointer watches the backend without keeping it alive. Once the factory's share is
    // dropped and the preference has changed, only the running request can still hold it.
    const std::weak_ptr<test::FakeLLMBackend> ollama = factory->lastMade;
    auto task = localLLM->describeActivity(u"make"_s);
    factory->lastMade.reset();
    preference->useApple();
    EXPECT_FALSE(ollama.expired());
    // The task is moved into the wait, so it is gone afterwards and its hold on the backend with
    // it.
    EXPECT_EQ(QCoro::waitFor(std::move(task)), u"Running Tests"_s);
    EXPECT_TRUE(ollama.expired());
}

} // namespace
} // namespace velk
