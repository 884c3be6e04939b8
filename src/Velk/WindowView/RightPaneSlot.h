#pragma once

#include <QPointer>
#include <QWidget>

namespace velk {

class SplitDivider;
class TerminalSession;

// The terminal's side pane, right of the terminal behind a divider: present while the session
// has a pane browser or a diagram, with the width rules of side panes. The width lives in the
// session, so both pane kinds share it and it survives switching tabs. What fills the pane (the
// browser, the diagram) puts itself into content().
class RightPaneSlot : public QWidget {
    Q_OBJECT

public:
    explicit RightPaneSlot(TerminalSession& session, QWidget* parent = nullptr);

    void setTotalWidth(double total);
    // Whether the session has anything for the pane.
    bool hasPane() const;
    // The width the pane is drawn at, without its inset.
    double shownPaneWidth() const;
    QWidget& content() const { return *m_content; }

private:
    void showPane();

    QPointer<TerminalSession> m_session;
    double m_total = 0;
    SplitDivider* m_divider = nullptr;
    QWidget* m_content = nullptr;
};

} // namespace velk
