#pragma once

#include "TriageBanner.h"

#include <QObject>

#include <QCoro/QCoroTask>

namespace velk {

class LLMPreference;
class LocalLLM;

// Which backend note the triage screen shows. While Ollama is chosen, the Ollama note follows the
// answers to the probes of the chosen backend itself: the one made when it was configured, the ones
// LocalLLM makes while the server does not answer, and the one this presenter asks for when the
// screen appears or on "Retry". A probe that brings the server back also brings the model's
// verdicts back, and the note goes. "Retry" on the Pemmican note asks the chosen service the same
// way. The note that a chosen Ollama server has no model follows the answers too. GUI thread.
class TriageBannerPresenter : public QObject {
    Q_OBJECT
public:
    // `front` is the shared language-model front, whose chosen backend is probed.
    TriageBannerPresenter(LLMPreference& preference, LocalLLM& front, QObject* parent = nullptr);

    TriageBanner banner() const;
    bool ollamaUnreachable() const { return m_ollamaUnreachable; }

    // Probes the chosen server: Ollama's or Pemmican's.
    void refreshOllamaReachability();

Q_SIGNALS:
    void changed();

private:
    void setOllamaUnreachable(bool unreachable);

    LLMPreference& m_preference;
    LocalLLM& m_front;
    bool m_ollamaUnreachable = false;
};

} // namespace velk
