#include "TriageBannerPresenter.h"

#include <Velk/Detection/LLMBackend.h>
#include <Velk/Detection/LLMPreference.h>

#include <QPointer>

namespace velk {

TriageBannerPresenter::TriageBannerPresenter(LLMPreference& preference, const LLMBackend& front, OllamaLimits limits,
                                             QObject* parent)
    : QObject(parent)
    , m_preference(preference)
    , m_front(front)
    , m_limits(limits)
{
    connect(&m_preference, &LLMPreference::modeChanged, this, [this] {
        refreshOllamaReachability();
        Q_EMIT changed();
    });
    connect(&m_preference, &LLMPreference::ollamaBaseURLChanged, this,
            &TriageBannerPresenter::refreshOllamaReachability);
    // The shared front rebuilds its backend on the same announcement, before this runs.
    connect(&m_preference, &LLMPreference::backendConfigurationChanged, this, &TriageBannerPresenter::changed);
}

TriageBanner TriageBannerPresenter::banner() const
{
    return chooseTriageBanner(m_preference.mode(), m_ollamaUnreachable, m_front.isAvailable());
}

void TriageBannerPresenter::refreshOllamaReachability()
{
    const int generation = ++m_probeGeneration;
    if (m_preference.mode() != LLMPreferenceMode::ollama) {
        setOllamaUnreachable(false);
        return;
    }
    // The task runs on by itself; the generation tells it whether its answer still counts.
    [[maybe_unused]] auto task = probe(generation);
}

QCoro::Task<void> TriageBannerPresenter::probe(int generation)
{
    const QPointer<TriageBannerPresenter> self(this);
    OllamaLLM server(m_preference.ollamaBaseURL(), m_preference.ollamaModel(), m_limits);
    const bool reachable = co_await server.probe();
    if (self && generation == m_probeGeneration)
        setOllamaUnreachable(!reachable);
}

void TriageBannerPresenter::setOllamaUnreachable(bool unreachable)
{
    if (unreachable == m_ollamaUnreachable)
        return;
    m_ollamaUnreachable = unreachable;
    Q_EMIT changed();
}

} // namespace velk
