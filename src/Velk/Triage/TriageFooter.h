#pragma once

#include <QWidget>

namespace velk {

class GlassButton;
class NavButton;

// The row under the triage card: previous and next around "Open"; the two arrows show only while
// more than one terminal waits.
class TriageFooter : public QWidget {
    Q_OBJECT

public:
    explicit TriageFooter(QWidget* parent = nullptr);

    void setCanNavigate(bool canNavigate);
    NavButton& previousButton() const { return *m_previous; }
    NavButton& nextButton() const { return *m_next; }
    GlassButton& openButton() const { return *m_open; }

Q_SIGNALS:
    void previousRequested();
    void nextRequested();
    void openRequested();

private:
    NavButton* m_previous = nullptr;
    GlassButton* m_open = nullptr;
    NavButton* m_next = nullptr;
};

} // namespace velk
