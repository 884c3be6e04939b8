#pragma once

#include <Velk/Detection/LLMBackend.h>
#include <Velk/Detection/LLMBackendFactory.h>
#include <Velk/Detection/ServerReachability.h>

#include <QCoro/QCoroTimer>

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

namespace velk::test {

// A network backend stand-in whose availability the test sets, and whose server's reachability it
// records as a real one would; it records the texts it was asked about and answers with fixed values
// from the event loop, as a server's reply would come.
class FakeLLMBackend : public LLMBackend {
public:
    bool available = true;
    int prewarms = 0;
    QStringList texts;
    std::optional<AttentionDetectionResult> detection;
    ServerReachability reachability;
    // What the probes answer, in turn; the server answers once they are used up.
    QList<bool> probeAnswers;
    int probes = 0;

    bool isAvailable() const override { return available && reachability.isReachable(); }
    ServerReachability* serverReachability() override { return &reachability; }
    QCoro::Task<bool> probe() override
    {
        ++probes;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        const bool answered = probeAnswers.isEmpty() || probeAnswers.takeFirst();
        reachability.recordProbe(answered);
        co_return answered;
    }
    QCoro::Task<void> prewarm() override
    {
        ++prewarms;
        co_return;
    }
    std::unique_ptr<LLMTextStream> summarizeQuestion(const QString& text) override
    {
        texts.append(text);
        auto stream = std::make_unique<LLMTextStream>();
        stream->finish();
        return stream;
    }
    QCoro::Task<QStringList> suggestReplies(QString text) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        texts.append(text);
        co_return QStringList{QStringLiteral("y")};
    }
    QCoro::Task<std::optional<QString>> describeActivity(QString text) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        texts.append(text);
        co_return QStringLiteral("Running Tests");
    }
    QCoro::Task<std::optional<AttentionDetectionResult>> detectAttention(QString text) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        texts.append(text);
        // QCoro 0.8 moves from an lvalue handed to co_return, member or not: return a copy.
        co_return std::optional<AttentionDetectionResult>(detection);
    }
};

// The two kinds the factory makes, so that their type names show in the fallback line.
class FakeOllamaBackend final : public FakeLLMBackend {};
class FakePemmicanBackend final : public FakeLLMBackend {};

// Records what LocalLLM asked it to build; new backends take the availability the test sets.
class FakeBackendFactory final : public LLMBackendFactory {
public:
    struct OllamaCall {
        QString baseURL;
        QString model;
    };

    bool makeAvailable = true;
    QList<OllamaCall> ollamaCalls;
    QList<PemmicanSettings> pemmicanCalls;
    std::shared_ptr<FakeLLMBackend> lastMade;

    std::shared_ptr<LLMBackend> makeOllama(const QString& baseURL, const QString& model) override
    {
        ollamaCalls.append({baseURL, model});
        return remember(std::make_shared<FakeOllamaBackend>());
    }
    std::shared_ptr<LLMBackend> makePemmican(const PemmicanSettings& settings) override
    {
        pemmicanCalls.append(settings);
        return remember(std::make_shared<FakePemmicanBackend>());
    }

private:
    std::shared_ptr<LLMBackend> remember(std::shared_ptr<FakeLLMBackend> backend)
    {
        backend->available = makeAvailable;
        lastMade = backend;
        return backend;
    }
};

} // namespace velk::test
