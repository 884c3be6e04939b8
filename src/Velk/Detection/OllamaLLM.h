#pragma once

#include <Velk/Detection/LLMBackend.h>
#include <Velk/Detection/LLMHttpTransfer.h>
#include <Velk/Detection/OllamaPullStream.h>
#include <Velk/Detection/ServerReachability.h>

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace velk {

// The limits of an Ollama backend's exchanges; tests shorten them.
struct OllamaLimits {
    std::chrono::milliseconds probe{2000}; // probe, warm-up and model list, whole exchange
    HttpLimits chat{std::chrono::seconds(60), std::chrono::seconds(600), 8 * 1024 * 1024, 1024 * 1024};
    // A streamed summary is read line by line; this bounds it in all.
    qsizetype maxStreamBytes = 16 * 1024 * 1024;
    HttpLimits pull{std::chrono::seconds(60), std::chrono::hours(4), qsizetype(256) * 1024 * 1024, 1024 * 1024};
};

// The backend over an Ollama server: the four tasks run as chat requests carrying the shared prompts,
// the summary streamed, the others shaped by a JSON schema. A failed request (an error status or object,
// a time-out, a summary stream cut before its end) marks the server unreachable until a probe answers 200
// again. LocalLLM makes one per configuration; the settings pane makes its own to list models, download
// one and probe an address no chosen backend serves. GUI thread; requests in flight keep what they need,
// so the object may go before they end.
class OllamaLLM final : public LLMBackend {
public:
    using Limits = OllamaLimits;

    OllamaLLM(const QString& baseURL, const QString& model, Limits limits = {});

    // Trimmed of blanks and of "/" at both ends; absent unless it is an http or https URL with a host.
    static std::optional<QUrl> normalizedBaseURL(const QString& text);

    const std::optional<QUrl>& baseURL() const { return m_shared->baseURL; }
    // The model requests name: the one configured, or the one taken from the server's list.
    const QString& model() const { return m_shared->model; }
    // With no model configured, each probe the server answers takes the first model it lists, until
    // one is taken. Auto mode runs on whatever model the server has.
    void takeFirstListedModel() { m_shared->takeFirstListed = true; }
    bool tookListedModel() const { return m_shared->tookListedModel; }
    // The models the last probe the server answered listed; absent before one did.
    const std::optional<QStringList>& listedModels() const { return m_shared->listedModels; }
    bool lastReachable() const { return m_shared->reachability.isReachable(); }
    ServerReachability* serverReachability() override { return &m_shared->reachability; }

    // Asks for the model list (status 200 only counts); sets and returns lastReachable.
    QCoro::Task<bool> probe() override;
    // The model names in the server's order; empty on any failure. Leaves lastReachable alone.
    QCoro::Task<QStringList> listModels();
    // Has the server download `model`; the stream reports its progress.
    std::unique_ptr<OllamaPullStream> pull(const QString& model);

    bool isAvailable() const override;
    // Probes, then loads the model into the server's memory.
    QCoro::Task<void> prewarm() override;
    std::unique_ptr<LLMTextStream> summarizeQuestion(const QString& text) override;
    QCoro::Task<QStringList> suggestReplies(QString text) override;
    QCoro::Task<std::optional<QString>> describeActivity(QString text) override;
    QCoro::Task<std::optional<AttentionDetectionResult>> detectAttention(QString text) override;

    // The structured-output schemas sent under "format".
    static const QJsonObject& replySuggestionSchema();
    static const QJsonObject& activitySchema();
    static const QJsonObject& attentionDetectionSchema();

private:
    struct Shared {
        std::optional<QUrl> baseURL;
        QString model;
        ServerReachability reachability;
        Limits limits;
        bool takeFirstListed = false;
        bool tookListedModel = false;
        std::optional<QStringList> listedModels;
    };

    static QCoro::Task<bool> probe(std::shared_ptr<Shared> shared);
    static QCoro::Task<void> warmUp(std::shared_ptr<Shared> shared);
    static QCoro::Task<void> probeThenWarmUp(std::shared_ptr<Shared> shared);
    struct ChatFailed {
        bool cancellation = false;
    };
    static QCoro::Task<Expected<QString, ChatFailed>> chat(std::shared_ptr<Shared> shared, QString system,
                                                           QString user, QJsonObject format);

    std::shared_ptr<Shared> m_shared;
};

} // namespace velk
