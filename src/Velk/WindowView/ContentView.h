#pragma once

#include <Velk/Sessions/ViewMode.h>
#include <Velk/Windows/WindowID.h>

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedLayout;

namespace velk {

class BrowserTabViews;
class ChangesView;
class MarkdownSplitPane;
class PlanView;
class SidebarResizer;
class SidebarView;
class TabStrip;
class TerminalContainerView;
class TopBarView;
class TriageView;
class UpdatesView;
class WindowDragArea;
class WelcomeTabView;
class WindowSessionModel;

// The root view of a main window: the chrome gradient, the tab chrome (a band along the top, or a
// sidebar with its resizer when tabs are vertical), the main area showing what the window's view
// mode selects, and the window's Markdown pane. Every terminal tab keeps its container for as long
// as the tab exists, so switching tabs restarts nothing; only the selected one is shown. When the
// view mode changes, the keyboard goes to the terminal shown, or nowhere. Esc that no control of
// the window used (a page's Esc included) brings the keyboard back to the terminal shown, or,
// where none is shown, to the screen itself, where typed keys press nothing.
class ContentView : public QWidget {
    Q_OBJECT

public:
    static constexpr int topBand = 52;
    static constexpr int sidebarInset = 6;
    static constexpr QSize minimumSize{800, 520};

    // `openWindow` opens a window for an identity; "Move to New Window" hands a tab to it.
    ContentView(WindowSessionModel& model, std::function<void(const WindowID&)> openWindow, QWidget* parent = nullptr);
    ~ContentView() override;

    WindowSessionModel& model() const { return m_model; }
    // The container of a terminal tab of this window, or null.
    TerminalContainerView* container(const QUuid& sessionID) const;
    QRect mainRegionGeometry() const;
    MarkdownSplitPane& markdownPane() const { return *m_markdownPane; }
    TopBarView& topBar() const { return *m_topBar; }
    TabStrip& tabStrip() const;
    BrowserTabViews& browserTabs() const { return *m_browserTabs; }
    SidebarView& sidebar() const { return *m_sidebar; }

    // What the Changes board's "Open Settings" does: open the settings window on the tab stored as selected.
    void setOpenSettings(std::function<void()> openSettings) { m_openSettings = std::move(openSettings); }
    // The board while the window shows it.
    ChangesView* changesView() const { return m_changes; }
    // Built the first time it is asked for: a window that opens on a terminal starts without it.
    TriageView& triageView();
    // The welcome tab's pages while the window shows them.
    WelcomeTabView* welcomeView() const { return m_welcome; }
    // The Plan or Updates screen while the window shows it.
    PlanView* planView() const { return m_plan; }
    UpdatesView* updatesView() const { return m_updates; }

    // When the window becomes active: its shown terminal comes back from another window showing it.
    void reclaimShownTerminal();
    // Called once the window store has given the shown window its tabs. Until then the window is
    // still on the triage mode every new window starts in, and triage is not built for that moment.
    void windowAppeared();
    // Hands the session's tab to a new window: the terminal moves with its process and screen.
    void moveToNewWindow(const QUuid& sessionID);
    // What Esc that nothing used does, also when no control had the keyboard.
    void bringKeyboardHome();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncContainers();
    // The keyboard goes to the terminal the window shows, if it shows one; false when it shows none.
    bool focusShownTerminal();
    // The screen shown, or where it keeps the keyboard; null while it shows nothing.
    QWidget* shownScreenHome() const;
    void showViewMode();
    void layoutChrome();
    void showChanges(bool shown);
    void showWelcome(bool shown);
    void showYarrowScreen(ViewMode::Kind kind);

    WindowSessionModel& m_model;
    std::function<void(const WindowID&)> m_openWindow;
    WindowDragArea* m_chrome = nullptr;
    TopBarView* m_topBar = nullptr;
    SidebarResizer* m_resizer = nullptr;
    SidebarView* m_sidebar = nullptr;
    QWidget* m_mainRegion = nullptr;
    QWidget* m_mainArea = nullptr;
    QStackedLayout* m_mainStack = nullptr;
    QLabel* m_page = nullptr;
    TriageView* m_triage = nullptr;
    bool m_appeared = false;
    MarkdownSplitPane* m_markdownPane = nullptr;
    QHash<QUuid, TerminalContainerView*> m_containers;
    BrowserTabViews* m_browserTabs = nullptr;
    ChangesView* m_changes = nullptr;
    WelcomeTabView* m_welcome = nullptr;
    PlanView* m_plan = nullptr;
    UpdatesView* m_updates = nullptr;
    std::function<void()> m_openSettings;
};

} // namespace velk
