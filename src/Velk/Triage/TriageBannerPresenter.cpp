#include "TriageBannerPresenter.h"

#include <Velk/Detection/LLMPreference.h>
#include <Velk/Detection/LocalLLM.h>

namespace velk {

TriageBannerPresenter::TriageBannerPresenter(LLMPreference& preference, LocalLLM& front, QObject* parent)
    : QObject(parent)
    , m_preference(preference)
    , m_front(front)
{
    // Only the backend chosen now reports here: an answer about one configured before counts for nothing.
    connect(&m_front, &LocalLLM::chosenServerProbed, this, [this](bool reachable) {
        if (m_preference.mode() == LLMPreferenceMode::ollama)
            setOllamaUnreachable(!reachable);
        // Each answer also tells whether the server has a model to serve with.
        Q_EMIT changed();
    });
    connect(&m_front, &LocalLLM::chosenServerReachabilityChanged, this, &TriageBannerPresenter::changed);
    // The new backend's own probe, started as it was built, decides whether its server answers.
    connect(&m_front, &LocalLLM::configured, this, [this] {
        if (m_preference.mode() != LLMPreferenceMode::ollama)
            setOllamaUnreachable(false);
        Q_EMIT changed();
    });
}

TriageBanner TriageBannerPresenter::banner() const
{
    return chooseTriageBanner(m_preference.mode(), m_ollamaUnreachable, m_front.isAvailable(),
                              m_front.chosenServerLacksModel());
}

void TriageBannerPresenter::refreshOllamaReachability()
{
    if (m_preference.mode() != LLMPreferenceMode::ollama) {
        setOllamaUnreachable(false);
        // "Retry" on the Pemmican note asks the chosen service itself.
        if (m_preference.mode() == LLMPreferenceMode::pemmican) {
            [[maybe_unused]] const QCoro::Task<bool> probe = m_front.probeChosenBackend();
        }
        return;
    }
    // The answer comes back through chosenServerProbed; the task runs on by itself.
    [[maybe_unused]] const QCoro::Task<bool> probe = m_front.probeChosenBackend();
}

void TriageBannerPresenter::setOllamaUnreachable(bool unreachable)
{
    if (unreachable == m_ollamaUnreachable)
        return;
    m_ollamaUnreachable = unreachable;
    Q_EMIT changed();
}

} // namespace velk
