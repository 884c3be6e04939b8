/*
 * Picks a backend from the preference and routes each request to it or to the on-device one.
 * configure() replaces the backend, ties its server's signals to this object and then reports a
 * change in availability. Those signals drive both the recheck timer and
 * chosenBackendBecameAvailable; a timer shot starts a probe, whose answer comes back through the
 * same signals and may arm the timer again. Requests ask effectiveBackend() anew, so a fallback
 * lasts only while the chosen backend is unavailable.
 */
#include "LocalLLM.h"

#include "LLMPreference.h"
#include "Log.h"
#include "OllamaLLM.h"
#include "ServerReachability.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

LocalLLM* sharedLocalLLM = nullptr;

// The backend's class name without its namespace ("OllamaLLM"), for the fallback line.
QString unqualifiedTypeName(const LLMBackend& backend)
{
    const char* mangled = typeid(backend).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    // __cxa_demangle() allocates its result with malloc(), so it is freed here, after name has
    // copied it; free() accepts the null of a failed call.
    std::free(demangled);
    const qsizetype separator = name.lastIndexOf(u"::"_s);
    return separator < 0 ? name : name.mid(separator + 2);
}

} // namespace

LocalLLM::LocalLLM(LLMPreference& preference, std::unique_ptr<LLMBackendFactory> factory,
                   std::shared_ptr<AppleFoundationLLM> appleBackend)
    : m_preference(preference)
    , m_factory(std::move(factory))
    , m_backend(appleBackend)
    , m_appleBackend(std::move(appleBackend))
{
    // Starting value for followChosenAvailability(): without it the first configure() could
    // announce a backend that was able to serve all along.
    m_chosenAvailable = m_backend->isAvailable();
    m_recheck.setSingleShot(true);
    // A coarse timer may fire early, and the server is to be left alone for the whole interval.
    m_recheck.setTimerType(Qt::PreciseTimer);
    m_recheck.setInterval(defaultRecheckInterval);
    // Only starts the probe; the connections made in watchChosenServer() act on its answer. The
    // timer is single-shot, so it runs again only if that answer calls for it.
    connect(&m_recheck, &QTimer::timeout, this, [this] { [[maybe_unused]] const auto probe = m_backend->probe(); });
    connect(&m_preference, &LLMPreference::backendConfigurationChanged, this, &LocalLLM::configure);
}

LocalLLM::~LocalLLM() = default;

LocalLLM& LocalLLM::shared()
{
    if (!sharedLocalLLM)
        qFatal("LocalLLM::shared() used before the application made it");
    return *sharedLocalLLM;
}

void LocalLLM::setShared(LocalLLM* localLLM)
{
    // Takes no ownership: the pointer must be replaced or set to null before the object goes, and
    // with null shared() ends the program.
    sharedLocalLLM = localLLM;
}

void LocalLLM::configure()
{
    m_loggedFallback = false;
    const LLMPreferenceMode mode = m_preference.mode();
    qCInfo(lcDetection).noquote() << u"LLM backend mode: "_s + toString(mode);
    switch (mode) {
    case LLMPreferenceMode::automatic:
    case LLMPreferenceMode::ollama:
        m_backend = m_factory->makeOllama(m_preference.ollamaBaseURL(), m_preference.ollamaModel());
        // With no model chosen (Auto, or Ollama picked before any model was), the one the server has serves.
        if (m_preference.ollamaModel().isEmpty())
            if (auto* ollama = dynamic_cast<OllamaLLM*>(m_backend.get()))
                ollama->takeFirstListedModel();
        break;
    case LLMPreferenceMode::pemmican: {
        QString baseURL = m_preference.pemmicanBaseURL().trimmed();
        // A base URL made only of blanks is empty after trimming, so it too gives way to the
        // deployment's.
        if (baseURL.isEmpty())
            baseURL = m_preference.deployment().pemmicanBaseURL;
        m_backend = m_factory->makePemmican({m_preference.pemmicanAPIKey().trimmed(), baseURL});
        break;
    }
    case LLMPreferenceMode::unset:
    case LLMPreferenceMode::apple:
        m_backend = m_appleBackend;
        break;
    }
    Q_ASSERT(m_backend);
    // The connections come first, so the answer to a probe started from a configured() slot is
    // already followed. Availability comes last, once listeners know of the new backend.
    watchChosenServer();
    Q_EMIT configured();
    followChosenAvailability();
}

void LocalLLM::followChosenAvailability()
{
    const bool available = m_backend->isAvailable();
    // Only a change counts: false to true emits, true to false is just recorded, and switching
    // between two backends that can both serve emits nothing.
    if (available == m_chosenAvailable)
        return;
    m_chosenAvailable = available;
    if (available)
        Q_EMIT chosenBackendBecameAvailable();
}

void LocalLLM::watchChosenServer()
{
    m_recheck.stop();
    // Destroying the old context object cuts its connections. Otherwise a replaced backend, kept
    // alive by a request still running, could go on moving the timer meant for the new one.
    m_serverWatch = std::make_unique<QObject>();
    ServerReachability* reachability = m_backend->serverReachability();
    if (!reachability)
        return;
    connect(reachability, &ServerReachability::changed, m_serverWatch.get(), [this](bool reachable) {
        if (reachable && !chosenServerLacksModel())
            m_recheck.stop();
        else
            scheduleRecheck();
        Q_EMIT chosenServerReachabilityChanged(reachable);
        followChosenAvailability();
    });
    connect(reachability, &ServerReachability::probed, m_serverWatch.get(), [this](bool reachable) {
        if (!reachable || chosenServerLacksModel())
            scheduleRecheck();
        else
            m_recheck.stop();
        Q_EMIT chosenServerProbed(reachable);
        followChosenAvailability();
    });
    // A server already known to be down may send no further signal, so the first recheck is armed
    // here.
    if (!reachability->isReachable())
        scheduleRecheck();
}

// A failure while a recheck waits does not push it further out: the server is asked at most once
// per interval, and no later than one interval after it first failed.
void LocalLLM::scheduleRecheck()
{
    if (!m_recheck.isActive())
        m_recheck.start();
}

bool LocalLLM::chosenServerLacksModel() const
{
    const auto* ollama = dynamic_cast<const OllamaLLM*>(m_backend.get());
    // No list is not the same as an empty list: listedModels() must hold a value before it is
    // dereferenced. For another kind of backend the cast gives null and the answer is false.
    return ollama && ollama->lastReachable() && ollama->model().isEmpty() && ollama->listedModels() &&
           ollama->listedModels()->isEmpty();
}

QCoro::Task<bool> LocalLLM::probeChosenBackend()
{
    // The local copy keeps the backend alive across the await, even if configure() replaces
    // m_backend meanwhile.
    const std::shared_ptr<LLMBackend> backend = m_backend;
    co_return co_await backend->probe();
}

std::shared_ptr<LLMBackend> LocalLLM::effectiveBackend()
{
    if (m_backend->isAvailable())
        return m_backend;
    if (!isChosenBackendOnDevice() && !m_loggedFallback) {
        qCInfo(lcDetection).noquote() << u"LLM falling back to the on-device model — chosen backend ("_s
                + unqualifiedTypeName(*m_backend) + u") not available"_s;
        m_loggedFallback = true;
    }
    // Returned without checking that it can serve; isAvailable() tells a caller beforehand whether
    // either backend can.
    return m_appleBackend;
}

bool LocalLLM::isChosenBackendAvailable() const
{
    return m_backend->isAvailable();
}

bool LocalLLM::isChosenBackendOnDevice() const
{
    return m_backend == m_appleBackend;
}

bool LocalLLM::isOnDeviceModelAvailable() const
{
    return m_appleBackend->isAvailable();
}

bool LocalLLM::isAvailable() const
{
    if (m_backend->isAvailable())
        return true;
    return !isChosenBackendOnDevice() && isOnDeviceModelAvailable();
}

QCoro::Task<void> LocalLLM::prewarm()
{
    // Both start before either is awaited, so they warm up side by side.
    QCoro::Task<void> chosen = m_backend->prewarm();
    if (!isChosenBackendOnDevice()) {
        QCoro::Task<void> onDevice = m_appleBackend->prewarm();
        co_await onDevice;
    }
    co_await chosen;
}

std::unique_ptr<LLMTextStream> LocalLLM::summarizeQuestion(const QString& text)
{
    return effectiveBackend()->summarizeQuestion(text);
}

// Each forwarding task holds the backend it picked, so a configure() meanwhile cannot drop it mid-request.
QCoro::Task<QStringList> LocalLLM::suggestReplies(QString text)
{
    const std::shared_ptr<LLMBackend> backend = effectiveBackend();
    co_return co_await backend->suggestReplies(std::move(text));
}

QCoro::Task<std::optional<QString>> LocalLLM::describeActivity(QString text)
{
    const std::shared_ptr<LLMBackend> backend = effectiveBackend();
    co_return co_await backend->describeActivity(std::move(text));
}

QCoro::Task<std::optional<AttentionDetectionResult>> LocalLLM::detectAttention(QString text)
{
    const std::shared_ptr<LLMBackend> backend = effectiveBackend();
    co_return co_await backend->detectAttention(std::move(text));
}

} // namespace velk
