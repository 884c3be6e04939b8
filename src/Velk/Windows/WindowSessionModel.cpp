/*
 * Holds one window's tabs and the view mode that says what it shows, and carries out opening,
 * stepping through and closing tabs. Tabs name sessions by id, while the session objects come from
 * m_store, which other windows use as well. Changes to the list go through setTabs() and changes
 * of view through setViewMode(), and both stay silent when nothing differs. Closing a tab takes it
 * off the list, then ends its session where that is due, then selects another tab if the closed
 * one was on show.
 */
#include "WindowSessionModel.h"

#include "WelcomeTabModel.h"
#include "WindowStore.h"

#include <Velk/Browser/BrowserController.h>
#include <Velk/Browser/BrowserSession.h>
#include <Velk/Documents/DiagramController.h>
#include <Velk/Documents/MarkdownController.h>
#include <Velk/Sessions/SessionStore.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Sidebar/SidebarRowPresenter.h>

#include <QPointer>
#include <QSettings>

#include <algorithm>

namespace velk {

WindowSessionModel::WindowSessionModel(WindowID id, SessionStore& store, WindowStore& windows, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_store(store)
    , m_windows(windows)
    , m_verticalTabs(QSettings().value(verticalTabsKey, false).toBool())
    , m_themeTint(sync::tabTintFromString(QSettings().value(QStringLiteral("newTab.tint")).toString()))
    , m_markdownController(std::make_unique<MarkdownController>())
{
    // The callback holds a QPointer, so a call after this model is gone does nothing.
    m_markdownController->setCloseOtherPanes([self = QPointer<WindowSessionModel>(this)] {
        if (self)
            self->closeSessionRightPanes();
    });
    // Store changes are passed on as changed() without checking whether they concern a tab of this
    // window.
    connect(&store, &SessionStore::changed, this, &WindowSessionModel::changed);
    connect(&store, &SessionStore::sessionsChanged, this, &WindowSessionModel::changed);
    connect(&store, &SessionStore::browserSessionsChanged, this, &WindowSessionModel::changed);
    connect(&store, &SessionStore::restoredTabDropped, this, &WindowSessionModel::letDroppedTabGo);
}

WindowSessionModel::~WindowSessionModel() = default;

void WindowSessionModel::setViewMode(const ViewMode& mode)
{
    if (mode == m_viewMode)
        return;
    m_viewMode = mode;
    // Must follow the assignment, since it finds the browser on show through m_viewMode.
    followChromeColor();
    Q_EMIT viewModeChanged();
    Q_EMIT chromeColorChanged();
}

void WindowSessionModel::showTriageCard(const QUuid& sessionId)
{
    // The view changes first, so listeners to the request find triage on show. The request goes
    // out even if it already was.
    setViewMode(ViewMode::triage());
    Q_EMIT triageCardRequested(sessionId);
}

void WindowSessionModel::followChromeColor()
{
    // One connection follows the browser on show. Dropping it first keeps a page no longer shown
    // from signalling chrome changes.
    disconnect(m_pageColour);
    if (BrowserSession* browser = activeBrowserSession())
        m_pageColour = connect(browser, &BrowserSession::pageThemeColorChanged, this,
                               &WindowSessionModel::chromeColorChanged);
}

// The colour of the page on show wins over the window's tint. With neither, the result is empty
// and shadedChromeColor() uses its fallback.
std::optional<QColor> WindowSessionModel::chromeColor(Appearance appearance) const
{
    if (const BrowserSession* browser = activeBrowserSession(); browser && browser->pageThemeColor())
        return browser->pageThemeColor();
    if (m_themeTint)
        return tabTintColor(*m_themeTint).resolve(appearance);
    return std::nullopt;
}

void WindowSessionModel::setThemeTint(std::optional<sync::TabTint> tint)
{
    if (tint == m_themeTint)
        return;
    m_themeTint = tint;
    Q_EMIT themeTintChanged();
    Q_EMIT chromeColorChanged();
}

QColor WindowSessionModel::shade(const QColor& colour, double factor, Appearance appearance)
{
    // With factor 0.5, a component of 0.8 becomes 0.4 in the dark look and 1 - 0.2 * 0.5 = 0.9 in
    // the light one. The floor keeps dark results at 0.012 or more and light ones at 0.988 or
    // less.
    constexpr double floor = 0.012;
    const QColor rgb = colour.toRgb();
    // The dark look darkens the colour under its light text; the light look, whose text is dark, takes the
    // same share of the colour from white instead, so a tinted chrome stays readable in both.
    const auto component = [&](double value) {
        return appearance == Appearance::dark ? std::max(value * factor, floor)
                                              : 1.0 - std::max((1.0 - value) * factor, floor);
    };
    return QColor::fromRgbF(float(component(rgb.redF())), float(component(rgb.greenF())),
                            float(component(rgb.blueF())));
}

QColor WindowSessionModel::shadedChromeColor(double factor, const QColor& fallback, Appearance appearance) const
{
    const std::optional<QColor> chrome = chromeColor(appearance);
    return chrome && chrome->isValid() ? shade(*chrome, factor, appearance) : fallback;
}

void WindowSessionModel::setVerticalTabs(bool vertical)
{
    if (vertical == m_verticalTabs)
        return;
    // Changes this window's value alone; the setting read at construction is not written here.
    m_verticalTabs = vertical;
    Q_EMIT verticalTabsChanged();
}

TerminalSession* WindowSessionModel::activeSession() const
{
    return m_viewMode.kind == ViewMode::Kind::terminal ? m_store.session(m_viewMode.id) : nullptr;
}

BrowserSession* WindowSessionModel::activeBrowserSession() const
{
    return m_viewMode.kind == ViewMode::Kind::browser ? m_store.browserSession(m_viewMode.id) : nullptr;
}

std::optional<QUuid> WindowSessionModel::selectedTabID() const
{
    if (!m_viewMode.carriesId())
        return std::nullopt;
    return m_viewMode.id;
}

bool WindowSessionModel::isSelected(const QUuid& id) const
{
    // Terminal and browser views count; a welcome tab on show gives false.
    return (m_viewMode.kind == ViewMode::Kind::terminal || m_viewMode.kind == ViewMode::Kind::browser)
        && m_viewMode.id == id;
}

bool WindowSessionModel::holds(const QUuid& id) const
{
    return indexOf(id).has_value();
}

QList<TerminalSession*> WindowSessionModel::terminalSessions() const
{
    QList<TerminalSession*> sessions;
    // The result follows tab order and leaves out tabs whose session the store cannot find.
    for (const TabEntry& tab : m_tabs)
        if (tab.kind == TabEntry::Kind::terminal)
            if (TerminalSession* session = m_store.session(tab.id))
                sessions.append(session);
    return sessions;
}

QList<BrowserSession*> WindowSessionModel::browserSessions() const
{
    QList<BrowserSession*> sessions;
    for (const TabEntry& tab : m_tabs)
        if (tab.kind == TabEntry::Kind::browser)
            if (BrowserSession* session = m_store.browserSession(tab.id))
                sessions.append(session);
    return sessions;
}

int WindowSessionModel::waitingCount() const
{
    const QList<TerminalSession*> sessions = terminalSessions();
    return int(std::count_if(sessions.cbegin(), sessions.cend(),
                             [](const TerminalSession* session) { return session->needsAttention(); }));
}

TerminalSession& WindowSessionModel::newTerminal(const std::optional<QString>& title,
                                                 const std::optional<QString>& cwd,
                                                 const std::optional<QString>& command)
{
    TerminalSession& session = m_store.newTab(title, cwd, command);
    // The tab is added before the view changes, so listeners to viewModeChanged find it in the
    // list.
    setTabs(m_tabs + QList<TabEntry>{TabEntry::terminal(session.id())});
    setViewMode(ViewMode::terminal(session.id()));
    return session;
}

BrowserSession& WindowSessionModel::newBrowserTab(const std::optional<QUrl>& url)
{
    BrowserSession& session = m_store.newBrowserTab(url);
    setTabs(m_tabs + QList<TabEntry>{TabEntry::browser(session.id())});
    setViewMode(ViewMode::browser(session.id()));
    return session;
}

void WindowSessionModel::insertTab(const QUuid& sessionID, qsizetype index)
{
    // A tab already here keeps its place; the new index is ignored.
    if (holds(sessionID))
        return;
    // An id the store does not know as a browser is taken for a terminal, without a check that one
    // exists.
    const TabEntry tab = m_store.browserSession(sessionID) ? TabEntry::browser(sessionID) : TabEntry::terminal(sessionID);
    QList<TabEntry> tabs = m_tabs;
    // With 3 tabs, an index of -1 becomes 0 and 9 becomes 3, the end.
    tabs.insert(std::clamp<qsizetype>(index, 0, tabs.size()), tab);
    setTabs(std::move(tabs));
}

void WindowSessionModel::select(const TabEntry& tab)
{
    setViewMode(tab.viewMode());
}

void WindowSessionModel::selectNextTab()
{
    if (m_tabs.isEmpty())
        return;
    const std::optional<qsizetype> current = m_viewMode.carriesId() ? indexOf(m_viewMode.id) : std::nullopt;
    // Wraps at the end: with 3 tabs, index 2 leads to (2 + 1) % 3 = 0. If the view is not one of
    // the tabs, stepping starts at the first.
    select(current ? m_tabs[(*current + 1) % m_tabs.size()] : m_tabs.first());
}

void WindowSessionModel::selectPreviousTab()
{
    if (m_tabs.isEmpty())
        return;
    const std::optional<qsizetype> current = m_viewMode.carriesId() ? indexOf(m_viewMode.id) : std::nullopt;
    // Adding the size first keeps the sum from going negative: with 3 tabs, index 0 leads to (0 +
    // 3 - 1) % 3 = 2.
    select(current ? m_tabs[(*current + m_tabs.size() - 1) % m_tabs.size()] : m_tabs.last());
}

void WindowSessionModel::selectFallbackTab()
{
    if (m_tabs.isEmpty())
        setViewMode(ViewMode::triage());
    else
        select(m_tabs.last());
}

void WindowSessionModel::closeTerminalTab(const QUuid& id)
{
    const bool wasSelected = m_viewMode == ViewMode::terminal(id);
    removeTabs(id);
    // Asked after removeTabs(), so this window's tab no longer counts and the session lives on
    // while another window has it.
    if (m_windows.windowModels(id).isEmpty())
        m_store.closeSession(id);
    if (wasSelected)
        selectFallbackTab();
}

void WindowSessionModel::letDroppedTabGo(const QUuid& id)
{
    // Taken before the removal, because the next tab slides into this index. Of four tabs,
    // dropping index 1 selects the former index 2, and dropping index 3 selects the new last one,
    // index 2.
    const std::optional<qsizetype> place = indexOf(id);
    if (!place)
        return;
    const bool wasSelected = isSelected(id);
    removeTabs(id);
    // As if it had never been restored: the tab that takes its place is the one selected, and a window
    // left with no tab at all opens the first terminal, as a launch with nothing to restore does.
    if (m_tabs.isEmpty())
        newTerminal(QStringLiteral("Terminal 1"));
    else if (wasSelected)
        select(m_tabs[std::min(*place, m_tabs.size() - 1)]);
}

void WindowSessionModel::requestCloseTerminalTab(const QUuid& id)
{
    TerminalSession* session = m_store.session(id);
    // This window's tab is still counted here, so 1 means that no other window has the terminal.
    // The user is asked only then, and a refusal leaves the tab open.
    const bool endsSession = session && m_windows.windowModels(id).size() <= 1;
    if (endsSession && !m_windows.confirmClose(CloseScope::tab, {session}))
        return;
    closeTerminalTab(id);
}

void WindowSessionModel::closeWindow()
{
    // Removed first, so that the lookups below find just the other windows that have a terminal.
    m_windows.removeModel(m_id);
    QList<QUuid> ending;
    for (const TerminalSession* session : terminalSessions())
        if (m_windows.windowModels(session->id()).isEmpty())
            ending.append(session->id());
    QList<TabEntry> tabs = m_tabs;
    tabs.removeIf([&ending](const TabEntry& tab) { return ending.contains(tab.id); });
    // The ending tabs leave the list before their sessions are closed, so store signals sent by
    // the closing do not find them here.
    setTabs(std::move(tabs));
    for (const QUuid& id : std::as_const(ending))
        m_store.closeSession(id);
}

void WindowSessionModel::closeBrowserTab(const QUuid& id)
{
    const bool wasSelected = m_viewMode == ViewMode::browser(id);
    removeTabs(id);
    // Unlike a terminal, the browser session is closed without asking whether another window has
    // it.
    m_store.closeBrowserTab(id);
    if (wasSelected)
        selectFallbackTab();
}

void WindowSessionModel::closeWelcomeTab()
{
    if (!m_welcomeModel)
        return;
    // Copied out, because reset() destroys the model that holds it while the id is still needed.
    const QUuid id = m_welcomeModel->id();
    const bool wasSelected = m_viewMode == ViewMode::welcome(id);
    removeTabs(id);
    m_welcomeModel.reset();
    Q_EMIT welcomeModelChanged();
    if (wasSelected)
        selectFallbackTab();
}

void WindowSessionModel::openWelcomeTab()
{
    if (!m_welcomeModel) {
        // A window has at most one welcome tab, and a second call just shows it. The model comes
        // before the tab, which is named by the model's id.
        m_welcomeModel = std::make_unique<WelcomeTabModel>();
        Q_EMIT welcomeModelChanged();
        setTabs(m_tabs + QList<TabEntry>{TabEntry::welcome(m_welcomeModel->id())});
    }
    setViewMode(ViewMode::welcome(m_welcomeModel->id()));
}

void WindowSessionModel::closeSessionRightPanes()
{
    // The panes belong to the sessions, so a terminal that is also a tab of another window loses
    // its pane there too.
    for (TerminalSession* session : terminalSessions()) {
        if (session->paneBrowser())
            session->browserController().close();
        if (session->diagramSource())
            session->diagramController().close();
    }
}

void WindowSessionModel::openBrowserPane(TerminalSession& session)
{
    // A pane that is already open is kept as it is.
    if (!session.paneBrowser())
        session.browserController().ensurePaneSession();
    setViewMode(ViewMode::terminal(session.id()));
}

TerminalSession& WindowSessionModel::openTerminal(BrowserSession& replacing, const std::optional<QString>& command)
{
    // URL and id are copied now, since the browser session is closed before this method ends.
    const std::optional<QUrl> url = replacing.url();
    const QUuid browserID = replacing.id();
    // The terminal goes in at the browser's index and pushes it one to the right, so it holds that
    // place once the browser closes. A browser that is not a tab here puts the terminal at the
    // end.
    const qsizetype position = indexOf(browserID).value_or(m_tabs.size());
    std::optional<QString> title;
    if (command)
        title = SessionStore::capitalizedWords(*command);
    TerminalSession& terminal = m_store.newTab(title, std::nullopt, command);
    QList<TabEntry> tabs = m_tabs;
    tabs.insert(position, TabEntry::terminal(terminal.id()));
    setTabs(std::move(tabs));
    BrowserController& pane = terminal.browserController();
    pane.ensurePaneSession();
    if (url)
        pane.load(*url);
    // If the browser was on show, this selects the last tab, so the terminal's view must be set
    // afterwards.
    closeBrowserTab(browserID);
    setViewMode(ViewMode::terminal(terminal.id()));
    return terminal;
}

void WindowSessionModel::setTabs(QList<TabEntry> tabs)
{
    if (tabs == m_tabs)
        return;
    m_tabs = std::move(tabs);
    Q_EMIT tabsChanged();
}

void WindowSessionModel::removeTabs(const QUuid& id)
{
    // Works on a copy, so that setTabs() can compare it with the present list and stay silent when
    // the id was not there.
    QList<TabEntry> tabs = m_tabs;
    tabs.removeIf([&id](const TabEntry& tab) { return tab.id == id; });
    setTabs(std::move(tabs));
}

std::optional<qsizetype> WindowSessionModel::indexOf(const QUuid& id) const
{
    const auto found = std::find_if(m_tabs.cbegin(), m_tabs.cend(), [&id](const TabEntry& tab) { return tab.id == id; });
    if (found == m_tabs.cend())
        return std::nullopt;
    return qsizetype(found - m_tabs.cbegin());
}

} // namespace velk
