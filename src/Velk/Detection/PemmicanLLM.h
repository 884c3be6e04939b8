#pragma once

#include <Velk/Detection/LLMBackend.h>
#include <Velk/Detection/LLMHttpTransfer.h>
#include <Velk/Detection/PemmicanError.h>
#include <Velk/Detection/ServerReachability.h>

#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace velk {

// The limits of a Pemmican backend's exchanges; tests shorten them.
struct PemmicanLimits {
    std::chrono::milliseconds probe{5000};
    HttpLimits request{std::chrono::seconds(60), std::chrono::seconds(120), 8 * 1024 * 1024, 1024 * 1024};
};

// The backend over the hosted Pemmican runner service: each task is one run of the runner that knows
// it, created with the terminal text and read back once. Every request carries the API key as a bearer
// token, so the key goes only over https or to this machine, and only when it fits in a header. A run
// that fails marks the service unreachable until a probe succeeds again. LocalLLM makes one per
// configuration. GUI thread; requests in flight keep what they need, so the object may go before they end.
class PemmicanLLM final : public LLMBackend {
public:
    // The runner of each task: values of the installation, not settings of the user.
    struct Runners {
        QString detect;
        QString summarize;
        QString suggest;
        QString describe;

        // VELK_PEMMICAN_DETECT_RUNNER, VELK_PEMMICAN_SUMMARIZE_RUNNER, VELK_PEMMICAN_SUGGEST_RUNNER and
        // VELK_PEMMICAN_DESCRIBE_RUNNER; an unset variable gives an empty identifier.
        static Runners fromEnvironment();
    };

    using Limits = PemmicanLimits;

    PemmicanLLM(const QString& apiKey, const QString& baseURL, Runners runners, Limits limits = {});
    ~PemmicanLLM() override;

    const std::optional<QUrl>& baseURL() const;
    bool lastReachable() const;
    ServerReachability* serverReachability() override;

    // Asks for the runner list (200 to 399 counts); sets and returns lastReachable.
    QCoro::Task<bool> probe() override;

    bool isAvailable() const override;
    // Probes the service.
    QCoro::Task<void> prewarm() override;
    std::unique_ptr<LLMTextStream> summarizeQuestion(const QString& text) override;
    QCoro::Task<QStringList> suggestReplies(QString text) override;
    QCoro::Task<std::optional<QString>> describeActivity(QString text) override;
    QCoro::Task<std::optional<AttentionDetectionResult>> detectAttention(QString text) override;

private:
    struct Shared;

    static QCoro::Task<bool> probe(std::shared_ptr<Shared> shared);
    static QCoro::Task<Expected<QString, PemmicanError>> createRun(std::shared_ptr<Shared> shared, QString runnerId,
                                                                    QString text,
                                                                    std::shared_ptr<HttpCancellation> cancellation);
    template <class Output>
    static QCoro::Task<Expected<Output, PemmicanError>> fetchRunOutput(std::shared_ptr<Shared> shared,
                                                                       QString runnerId, QString runId,
                                                                       std::shared_ptr<HttpCancellation> cancellation);
    // Nothing on any failure, which is logged and marks the service unreachable unless it was a cancellation.
    template <class Output>
    static QCoro::Task<std::optional<Output>> runTask(std::shared_ptr<Shared> shared, QString runnerId, QString text,
                                                      std::shared_ptr<HttpCancellation> cancellation = nullptr);
    static QCoro::Task<void> summarize(std::shared_ptr<Shared> shared, QString text,
                                       std::shared_ptr<HttpCancellation> cancellation, QPointer<LLMTextStream> stream);

    std::shared_ptr<Shared> m_shared;
};

} // namespace velk
