#pragma once

#include "TriageBanner.h"

#include <Velk/Detection/OllamaLLM.h>

#include <QObject>

#include <QCoro/QCoroTask>

namespace velk {

class LLMBackend;
class LLMPreference;

// Which backend note the triage screen shows. While Ollama is the chosen backend its server is
// probed when the screen appears, when the mode or the server's address changes and on "Retry";
// only the newest probe counts, so an answer about an address no longer chosen changes nothing.
// GUI thread.
class TriageBannerPresenter : public QObject {
    Q_OBJECT
public:
    // `front` is the shared language-model front whose availability decides the general note.
    TriageBannerPresenter(LLMPreference& preference, const LLMBackend& front, OllamaLimits limits = {},
                          QObject* parent = nullptr);

    TriageBanner banner() const;
    bool ollamaUnreachable() const { return m_ollamaUnreachable; }

    void refreshOllamaReachability();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> probe(int generation);
    void setOllamaUnreachable(bool unreachable);

    LLMPreference& m_preference;
    const LLMBackend& m_front;
    OllamaLimits m_limits;
    bool m_ollamaUnreachable = false;
    int m_probeGeneration = 0;
};

} // namespace velk
