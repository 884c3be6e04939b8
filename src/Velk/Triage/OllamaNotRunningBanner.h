#pragma once

#include "TriageBannerRow.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace velk {

class GlassButton;
class LLMPreference;

// The note over the triage screen while the chosen Ollama server does not answer: "Retry" probes
// it again, and the second button switches to the on-device model where there is one.
class OllamaNotRunningBanner : public QWidget {
    Q_OBJECT

public:
    OllamaNotRunningBanner(LLMPreference& preference, std::function<void()> onRetry, bool onDeviceModelAvailable,
                           QWidget* parent = nullptr);

    // The width that keeps the note on one line.
    int naturalWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColours();

    TriageBannerRow m_row;
    GlassButton* m_retry = nullptr;
    GlassButton* m_onDevice = nullptr;
};

} // namespace velk
