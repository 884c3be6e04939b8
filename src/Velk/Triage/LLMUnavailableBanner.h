#pragma once

#include "TriageBannerRow.h"

#include <QWidget>

class QLabel;

namespace velk {

// The note over the triage screen while no language model can answer: summaries and suggested
// replies are missing, the rest of triage works.
class LLMUnavailableBanner : public QWidget {
    Q_OBJECT

public:
    explicit LLMUnavailableBanner(QWidget* parent = nullptr);

    // The width that keeps the note on one line.
    int naturalWidth() const;
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColours();

    TriageBannerRow m_row;
};

} // namespace velk
