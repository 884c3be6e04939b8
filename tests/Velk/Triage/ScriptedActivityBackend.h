#pragma once

#include <Velk/Detection/LLMBackend.h>
#include <Velk/Detection/ServerReachability.h>

#include <QStringList>

#include <optional>

namespace velk::test {

// A language model whose availability, server and activity descriptions the test sets; records the
// texts it was asked to describe.
class ScriptedActivityBackend : public LLMBackend {
public:
    bool available = true;
    // Whether its server answers a probe.
    bool serverAnswers = true;
    std::optional<QString> description;
    QStringList describedTexts;
    ServerReachability reachability;

    bool isAvailable() const override { return available && reachability.isReachable(); }
    ServerReachability* serverReachability() override { return &reachability; }
    QCoro::Task<bool> probe() override
    {
        reachability.recordProbe(serverAnswers);
        co_return serverAnswers;
    }
    QCoro::Task<void> prewarm() override { co_return; }
    std::unique_ptr<LLMTextStream> summarizeQuestion(const QString&) override
    {
        auto stream = std::make_unique<LLMTextStream>();
        stream->finish();
        return stream;
    }
    QCoro::Task<QStringList> suggestReplies(QString) override { co_return QStringList(); }
    QCoro::Task<std::optional<QString>> describeActivity(QString text) override
    {
        describedTexts.append(text);
        co_return description;
    }
    QCoro::Task<std::optional<AttentionDetectionResult>> detectAttention(QString) override
    {
        co_return std::nullopt;
    }
};

} // namespace velk::test
