#pragma once

#include <Velk/Detection/AppleFoundationLLM.h>
#include <Velk/Detection/LLMBackend.h>
#include <Velk/Detection/LLMBackendFactory.h>

#include <QMetaObject>

#include <memory>

namespace velk {

class LLMPreference;

// The one language-model backend the rest of Velk talks to: it builds the backend chosen in the
// preference, rebuilds it whenever the preference asks, and serves each request from it while it
// is available, else from the on-device backend (logging that once per configuration). The
// application owns the one instance; GUI thread only.
class LocalLLM final : public LLMBackend {
public:
    // The on-device backend serves until configure() runs.
    LocalLLM(LLMPreference& preference, std::unique_ptr<LLMBackendFactory> factory,
             std::shared_ptr<AppleFoundationLLM> appleBackend = std::make_shared<AppleFoundationLLM>());
    ~LocalLLM() override;
    LocalLLM(const LocalLLM&) = delete;
    LocalLLM& operator=(const LocalLLM&) = delete;

    static LocalLLM& shared();
    static void setShared(LocalLLM* localLLM);

    // Builds the chosen backend and starts its reachability check; warms nothing.
    void configure();
    // The backend for one request: the chosen one while it is available, else the on-device one.
    // Keep it until its task is done.
    std::shared_ptr<LLMBackend> effectiveBackend();

    // What the terminal session's deferred check asks before it runs the model pass.
    bool isChosenBackendAvailable() const;
    bool isChosenBackendOnDevice() const;
    bool isOnDeviceModelAvailable() const;

    const std::shared_ptr<LLMBackend>& backend() const { return m_backend; }
    const std::shared_ptr<AppleFoundationLLM>& appleBackend() const { return m_appleBackend; }

    bool isAvailable() const override;
    // Warms the chosen backend, and the on-device one too when that is another.
    QCoro::Task<void> prewarm() override;
    std::unique_ptr<LLMTextStream> summarizeQuestion(const QString& text) override;
    QCoro::Task<QStringList> suggestReplies(QString text) override;
    QCoro::Task<std::optional<QString>> describeActivity(QString text) override;
    QCoro::Task<std::optional<AttentionDetectionResult>> detectAttention(QString text) override;

private:
    LLMPreference& m_preference;
    std::unique_ptr<LLMBackendFactory> m_factory;
    std::shared_ptr<LLMBackend> m_backend;
    std::shared_ptr<AppleFoundationLLM> m_appleBackend;
    bool m_loggedFallback = false;
    QMetaObject::Connection m_reconfigure;
};

} // namespace velk
