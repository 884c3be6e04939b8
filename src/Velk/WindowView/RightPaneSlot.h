#pragma once

#include <QPointer>
#include <QWidget>

namespace velk {

class DiagramPaneView;
class SplitDivider;
class TerminalSession;

// The terminal's side pane, right of the terminal behind a divider: present while the session
// has a pane browser or a diagram, with the width rules of side panes. The width lives in the
// session, so both pane kinds share it and it survives switching tabs. The diagram pane fills it
// while the session shows a diagram and no browser; the browser puts itself into content().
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
    // Present while the slot shows the diagram.
    DiagramPaneView* diagramPane() const;

private:
    void showPane();
    void showDiagram();

    QPointer<TerminalSession> m_session;
    double m_total = 0;
    SplitDivider* m_divider = nullptr;
    QWidget* m_content = nullptr;
    QPointer<DiagramPaneView> m_diagram;
};

} // namespace velk
