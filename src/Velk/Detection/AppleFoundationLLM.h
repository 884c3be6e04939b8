#pragma once

#include <Velk/Detection/GenerationSchema.h>
#include <Velk/Detection/LLMBackend.h>
#include <Velk/Detection/OnDeviceModel.h>

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace velk {

// What the on-device model generates for reply suggestions; `reasoning` comes first.
struct LLMSuggestedReplies {
    QString reasoning;
    QStringList replies;

    static const GenerationSchema& schema();
    static std::optional<LLMSuggestedReplies> fromGenerated(const QJsonObject& generated);
};

// What the on-device model generates for the activity label; `reasoning` comes first.
struct LLMActivityDescription {
    QString reasoning;
    QString activity;

    static const GenerationSchema& schema();
    static std::optional<LLMActivityDescription> fromGenerated(const QJsonObject& generated);
};

// What the on-device model generates for attention detection; `reasoning` comes before the decision.
struct LLMAttentionInference {
    QString reasoning;
    bool isWaitingForInput = false;
    QString kind;
    QString question;
    QStringList options;

    static const GenerationSchema& schema();
    static std::optional<LLMAttentionInference> fromGenerated(const QJsonObject& generated);
};

// The backend over the system's on-device model: always present, as LocalLLM's fallback. Every
// request runs in a fresh session whose instructions are the task's prompt, with the caller's text
// as the prompt, unchanged; only warm-up keeps a session. An unavailable model gives the empty
// results at once. GUI thread.
class AppleFoundationLLM final : public LLMBackend {
public:
    // Over the system's model (never available on Linux).
    AppleFoundationLLM();
    explicit AppleFoundationLLM(std::shared_ptr<OnDeviceModel> model);

    bool isAvailable() const override;
    QCoro::Task<void> prewarm() override;
    std::unique_ptr<LLMTextStream> summarizeQuestion(const QString& text) override;
    QCoro::Task<QStringList> suggestReplies(QString text) override;
    QCoro::Task<std::optional<QString>> describeActivity(QString text) override;
    QCoro::Task<std::optional<AttentionDetectionResult>> detectAttention(QString text) override;

    // The word a model gives for the kind, compared exactly; any other word is generalInput.
    static AttentionKind kindFromWord(const QString& word);

private:
    std::shared_ptr<OnDeviceModel> m_model;
    std::unique_ptr<OnDeviceModelSession> m_warmSession;
};

} // namespace velk
