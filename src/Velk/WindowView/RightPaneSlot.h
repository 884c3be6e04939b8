#pragma once

#include <VelkSync/TabTint.h>

#include <QPointer>
#include <QWidget>

#include <optional>

namespace velk {

class BrowserPaneView;
class DiagramPaneView;
class SplitDivider;
class TerminalSession;

// The terminal's side pane, right of the terminal behind a divider: present while the session
// has a pane browser or a diagram, with the width rules of side panes. The width lives in the
// session, so both pane kinds share it and it survives switching tabs. The browser pane fills it
// while the session has a pane browser, else the diagram pane while it shows a diagram.
class RightPaneSlot : public QWidget {
    Q_OBJECT

public:
    explicit RightPaneSlot(TerminalSession& session, QWidget* parent = nullptr);

    void setTotalWidth(double total);
    // Whether the session has anything for the pane.
    bool hasPane() const;
    // The width the pane is drawn at, its margins within it and the divider beside it.
    double shownPaneWidth() const;
    QWidget& content() const { return *m_content; }
    // Present while the slot shows the diagram.
    DiagramPaneView* diagramPane() const;
    // Present while the slot shows the browser.
    BrowserPaneView* browserPane() const;
    // Whether the terminal is the one in front; a restored pane loads its page first then.
    void setActive(bool active);
    // The window's tint, which the pane's address fields take.
    void setThemeTint(std::optional<sync::TabTint> tint);

private:
    void showPane();
    void showDiagram();
    void showBrowser();

    QPointer<TerminalSession> m_session;
    double m_total = 0;
    SplitDivider* m_divider = nullptr;
    QWidget* m_content = nullptr;
    QPointer<DiagramPaneView> m_diagram;
    QPointer<BrowserPaneView> m_browser;
    bool m_active = false;
    std::optional<sync::TabTint> m_themeTint;
};

} // namespace velk
