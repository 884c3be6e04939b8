#pragma once

#include <QPointer>
#include <QWidget>

namespace velk {

class InlineQuestionOverlay;
class MonitoringToggleButton;
class RightPaneSlot;
class TerminalSession;

// The whole area of one terminal tab: the session's terminal, the bell that mutes or resumes the
// triage assistant for it, the question card floated over it while it waits, and its side pane.
// Only the tab on screen (active) holds the terminal view, shows a card and catches Escape; the
// view belongs to the session and is handed back to it when the container goes.
class TerminalContainerView : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumTerminalWidth = 320;

    explicit TerminalContainerView(TerminalSession& session, QWidget* parent = nullptr);
    ~TerminalContainerView() override;

    TerminalSession* session() const { return m_session; }
    bool isActive() const { return m_active; }
    void setActive(bool active);
    // Whether the terminal is about to take the keyboard, shortly after its tab was shown.
    bool handsKeyboardSoon() const { return m_keyboardSoon > 0; }

    // Puts the session's terminal view back here when this tab is the one shown (another window
    // showing the same terminal may have taken it).
    void reclaimTerminalView();

    InlineQuestionOverlay& overlay() const { return *m_overlay; }
    RightPaneSlot& rightPane() const { return *m_rightPane; }
    MonitoringToggleButton& bell() const { return *m_bell; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeTerminalView();
    void releaseTerminalView();
    void placeBell();
    // Activates the window and focuses the terminal, when its tab is still the one shown.
    void focusTerminalSoon();

    QPointer<TerminalSession> m_session;
    bool m_active = false;
    int m_keyboardSoon = 0;
    QWidget* m_stack = nullptr;
    MonitoringToggleButton* m_bell = nullptr;
    InlineQuestionOverlay* m_overlay = nullptr;
    RightPaneSlot* m_rightPane = nullptr;
};

} // namespace velk
