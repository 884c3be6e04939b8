#pragma once

#include "TriageBannerRow.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace velk {

class GlassButton;

// The note over the triage screen while no language model can answer: summaries and suggested
// replies are missing, the rest of triage works. It says why (no backend chosen, the chosen Ollama
// has no model, the chosen Pemmican does not answer); given an action, it offers "Retry".
class LLMUnavailableBanner : public QWidget {
    Q_OBJECT

public:
    explicit LLMUnavailableBanner(QWidget* parent = nullptr);
    LLMUnavailableBanner(TriageBanner kind, std::function<void()> onRetry, QWidget* parent = nullptr);

    // The width that keeps the note on one line.
    int naturalWidth() const;
    QString text() const;
    // Null without an action.
    GlassButton* retryButton() const { return m_retry; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColours();

    TriageBannerRow m_row;
    GlassButton* m_retry = nullptr;
};

} // namespace velk
