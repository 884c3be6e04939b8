#pragma once

#include "TabEntry.h"
#include "WindowID.h"

#include <Velk/Sessions/ViewMode.h>
#include <Velk/Shell/Appearance.h>
#include <VelkSync/TabTint.h>

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QUrl>

#include <memory>
#include <optional>

namespace velk {

class BrowserSession;
class MarkdownController;
class SessionStore;
class TerminalSession;
class WelcomeTabModel;
class WindowStore;

// One window's tabs and what its main area shows. Tabs name sessions of the one session store by
// identifier; the model never owns a session: a terminal ends when the last registered window
// showing it closes its tab, or closes. Creating a tab selects it,
// adopting one does not; closing the selected tab selects the last tab left, else triage.
// GUI thread.
//
// Signals fire only on a real change; changed re-announces every change of the session store.
class WindowSessionModel : public QObject {
    Q_OBJECT

public:
    static constexpr QLatin1StringView verticalTabsKey{"verticalTabs"};

    // `windows` is the registry asked whether another window still shows a terminal being closed.
    WindowSessionModel(WindowID id, SessionStore& store, WindowStore& windows, QObject* parent = nullptr);
    ~WindowSessionModel() override;

    WindowID id() const { return m_id; }
    SessionStore& store() const { return m_store; }
    // The registry of the open windows this window belongs to.
    WindowStore& windows() const { return m_windows; }
    const QList<TabEntry>& tabs() const { return m_tabs; }
    ViewMode viewMode() const { return m_viewMode; }
    void setViewMode(const ViewMode& mode);
    // Shows the triage screen with this terminal's card, when the terminal waits.
    void showTriageCard(const QUuid& sessionId);
    void setTabs(QList<TabEntry> tabs);
    bool verticalTabs() const { return m_verticalTabs; }
    void setVerticalTabs(bool vertical);
    WelcomeTabModel* welcomeModel() const { return m_welcomeModel.get(); }
    // The colour chosen for new tabs ("newTab.tint") when the window was made.
    std::optional<sync::TabTint> themeTint() const { return m_themeTint; }
    // The window's chrome follows at once; the window's tabs and the stored default are left alone.
    void setThemeTint(std::optional<sync::TabTint> tint);
    // The colour the window's chrome takes: the theme colour of the browser page shown, else the
    // theme tint; none without either.
    std::optional<QColor> chromeColor(Appearance appearance) const;
    // The chrome colour kept at `factor` of its strength, opaque, or the fallback without one: in the
    // dark look darkened (each component at least 0.012, so never black), in the light look lightened as
    // far (each component at most 0.988, so never white).
    QColor shadedChromeColor(double factor, const QColor& fallback, Appearance appearance) const;
    static QColor shade(const QColor& colour, double factor, Appearance appearance);
    // The window's Markdown pane; opening a file in it closes the side panes of the window's terminals.
    MarkdownController& markdownController() const { return *m_markdownController; }
    // Closes the browser and diagram panes of every terminal of the window.
    void closeSessionRightPanes();

    TerminalSession* activeSession() const;
    BrowserSession* activeBrowserSession() const;
    std::optional<QUuid> selectedTabID() const;
    // True only for the terminal or browser tab shown; the welcome tab never counts.
    bool isSelected(const QUuid& id) const;
    bool holds(const QUuid& id) const;
    QList<TerminalSession*> terminalSessions() const;
    QList<BrowserSession*> browserSessions() const;
    int waitingCount() const;

    TerminalSession& newTerminal(const std::optional<QString>& title = std::nullopt,
                                 const std::optional<QString>& cwd = std::nullopt,
                                 const std::optional<QString>& command = std::nullopt);
    BrowserSession& newBrowserTab(const std::optional<QUrl>& url = std::nullopt);
    // Adopts an existing session at the index clamped to the list; an identifier already here is ignored.
    void insertTab(const QUuid& sessionID, qsizetype index);
    void select(const TabEntry& tab);
    void selectNextTab();
    void selectPreviousTab();
    void selectFallbackTab();
    void closeTerminalTab(const QUuid& id);
    // The user's close of a terminal tab: when no other window shows the terminal and a program
    // other than its shell runs in it, the window store asks first, and a refusal keeps the tab.
    void requestCloseTerminalTab(const QUuid& id);
    // The window closes: it leaves the registry, and the terminals no other window shows end with it.
    void closeWindow();
    void closeBrowserTab(const QUuid& id);
    void closeWelcomeTab();
    void openWelcomeTab();
    void openBrowserPane(TerminalSession& session);
    // Puts a terminal where the browser tab was, with the browser's page in its right-hand pane.
    TerminalSession& openTerminal(BrowserSession& replacing, const std::optional<QString>& command = std::nullopt);

Q_SIGNALS:
    void tabsChanged();
    void viewModeChanged();
    void triageCardRequested(const QUuid& sessionId);
    void verticalTabsChanged();
    void welcomeModelChanged();
    void chromeColorChanged();
    void themeTintChanged();
    void changed();

private:
    // Follows the page colour of the browser tab the mode shows, and only that one.
    void followChromeColor();
    // Removes every tab carrying the identifier.
    void removeTabs(const QUuid& id);
    // A restored tab the store dropped (its folder is gone) leaves the window.
    void letDroppedTabGo(const QUuid& id);
    std::optional<qsizetype> indexOf(const QUuid& id) const;

    WindowID m_id;
    SessionStore& m_store;
    WindowStore& m_windows;
    QList<TabEntry> m_tabs;
    ViewMode m_viewMode = ViewMode::triage();
    bool m_verticalTabs = false;
    std::unique_ptr<WelcomeTabModel> m_welcomeModel;
    std::optional<sync::TabTint> m_themeTint;
    QMetaObject::Connection m_pageColour;
    std::unique_ptr<MarkdownController> m_markdownController;
};

} // namespace velk
