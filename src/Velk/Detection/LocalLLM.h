#pragma once

#include <Velk/Detection/AppleFoundationLLM.h>
#include <Velk/Detection/LLMBackend.h>
#include <Velk/Detection/LLMBackendFactory.h>

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>

namespace velk {

class LLMPreference;

// The one language-model backend the rest of Velk talks to: it builds the backend chosen in the
// preference, rebuilds it whenever the preference asks, and serves each request from it while it
// is available, else from the on-device backend (logging that once per configuration). A chosen
// server that stops answering is probed again every recheck interval until it answers, so that it
// serves again by itself once it is back. The application owns the one instance; GUI thread only.
class LocalLLM final : public QObject, public LLMBackend {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultRecheckInterval{30'000};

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
    // The chosen Ollama server answers but lists no model, and none is configured: nothing can serve
    // until one is pulled. It is asked again every recheck interval meanwhile.
    bool chosenServerLacksModel() const;
    // Asks the chosen backend's server whether it answers; the answer counts for detection at once.
    QCoro::Task<bool> probeChosenBackend();
    // Whether a recheck of the chosen server is scheduled (it did not answer).
    bool isRecheckScheduled() const { return m_recheck.isActive(); }
    // How long a chosen server that did not answer is left alone before it is asked again.
    void setRecheckInterval(std::chrono::milliseconds interval) { m_recheck.setInterval(interval); }

    bool isAvailable() const override;
    // Warms the chosen backend, and the on-device one too when that is another.
    QCoro::Task<void> prewarm() override;
    std::unique_ptr<LLMTextStream> summarizeQuestion(const QString& text) override;
    QCoro::Task<QStringList> suggestReplies(QString text) override;
    QCoro::Task<std::optional<QString>> describeActivity(QString text) override;
    QCoro::Task<std::optional<AttentionDetectionResult>> detectAttention(QString text) override;

Q_SIGNALS:
    // configure() built a new chosen backend.
    void configured();
    // The chosen backend's server started or stopped answering.
    void chosenServerReachabilityChanged(bool reachable);
    // A probe of the chosen backend's server, from whoever asked, was answered.
    void chosenServerProbed(bool reachable);
    // The chosen backend can serve again, or serves for the first time: its server answered again,
    // it listed a model to take, or a configuration chose one that can serve.
    void chosenBackendBecameAvailable();

private:
    void watchChosenServer();
    void scheduleRecheck();
    void followChosenAvailability();

    LLMPreference& m_preference;
    std::unique_ptr<LLMBackendFactory> m_factory;
    std::shared_ptr<LLMBackend> m_backend;
    std::shared_ptr<AppleFoundationLLM> m_appleBackend;
    bool m_loggedFallback = false;
    bool m_chosenAvailable = false;
    QTimer m_recheck;
    // Holds the connections to the chosen backend's server state; replaced with the backend.
    std::unique_ptr<QObject> m_serverWatch;
};

} // namespace velk
