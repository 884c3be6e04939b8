#pragma once

#include <Velk/Detection/LLMBackend.h>

#include <QCoro/QCoroTimer>

#include <QStringList>

#include <chrono>

namespace velk::test {

// A language model whose answers the test writes: the summary arrives as the listed elements, one
// per turn of the event loop, and then ends or breaks off, and the suggestions after a turn. Records what it was asked.
class ScriptedLLMBackend : public LLMBackend {
public:
    QStringList summaryElements;
    // The summary breaks off after its elements.
    bool summaryFails = false;
    QStringList replies;
    QStringList summaryTexts;
    QStringList suggestionTexts;
    // Suggestions asked for and not yet answered.
    int suggestionsRunning = 0;

    bool isAvailable() const override { return true; }
    QCoro::Task<void> prewarm() override { co_return; }
    std::unique_ptr<LLMTextStream> summarizeQuestion(const QString& text) override
    {
        summaryTexts.append(text);
        auto stream = std::make_unique<LLMTextStream>();
        for (const QString& element : summaryElements)
            stream->yieldText(element);
        if (summaryFails)
            stream->fail();
        else
            stream->finish();
        return stream;
    }
    QCoro::Task<QStringList> suggestReplies(QString text) override
    {
        suggestionTexts.append(text);
        ++suggestionsRunning;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        --suggestionsRunning;
        co_return QStringList(replies);
    }
    QCoro::Task<std::optional<QString>> describeActivity(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<AttentionDetectionResult>> detectAttention(QString) override
    {
        co_return std::nullopt;
    }
};

} // namespace velk::test
