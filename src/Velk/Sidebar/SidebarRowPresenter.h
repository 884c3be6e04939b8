#pragma once

#include <Velk/AgentChannel/SessionPin.h>
#include <Velk/Sessions/PullRequestInfo.h>
#include <Velk/Shell/Appearance.h>
#include <Velk/Tabs/SessionStatusStyle.h>
#include <VelkSync/TabTint.h>

#include <QColor>
#include <QPair>

#include <QList>
#include <QString>

#include <optional>

namespace velk {

class BrowserSession;
class TerminalSession;

// One entry of a row's context menu, top to bottom; a separator has no title.
struct SidebarMenuEntry {
    enum class Action {
        separator,
        moveToNewWindow,
        openBrowserInTab,
        openTerminalInTab,
        triage,
        customize,
        openPullRequest,
        openHere,
        pin,
        remindMe,
    };

    Action action = Action::separator;
    QString title;
    std::optional<SessionPin> pinTarget;

    friend bool operator==(const SidebarMenuEntry&, const SidebarMenuEntry&) = default;
};

// What a terminal's sidebar row shows, decided from the session alone.
class SidebarRowPresenter {
public:
    SidebarRowPresenter() = delete;

    // The custom title when not empty, else the detected role's label, else the title.
    static QString rowTitle(const TerminalSession& session);
    // The tooltip: role (and ":port" for a server with one) or title, then the repository, joined by " · ".
    static QString helpText(const TerminalSession& session);
    // The leading symbol, or none for the plain status dot.
    static std::optional<QString> leadingSymbol(const TerminalSession& session);
    // The pin item: its title and the pin it sets.
    static SidebarMenuEntry pinItem(SessionPin pin, bool isBackground);
    static QList<SidebarMenuEntry> contextMenu(SessionPin pin, bool isBackground,
                                               const std::optional<PullRequestInfo>& pullRequest);
    static QList<SidebarMenuEntry> contextMenu(const TerminalSession& session);
    // A browser row's menu: the "Open … in Tab" items, then "Customize…".
    static QList<SidebarMenuEntry> browserContextMenu();
    // The second line shows when there is a repository or a running agent.
    static bool hasSecondLine(const TerminalSession& session);
};

// The leading icon of a browser tab's row, first match wins: the spinner while the page loads, the
// tab's own symbol, the page's favicon, else a globe.
enum class BrowserRowIcon { spinner, symbol, favicon, globe };
BrowserRowIcon browserRowIcon(bool loading, bool hasSymbol, bool hasFavicon);

// The sidebar's 1-point border, top to bottom: stops at 0, 0.35 and 1 in the window's theme tint,
// or in the separator colours without one.
QList<QPair<qreal, QColor>> sidebarBorderStops(std::optional<sync::TabTint> themeTint, Appearance appearance);

// A browser tab's title: its custom title, its page title, its host, else "New Tab".
QString browserRowTitle(const BrowserSession& browser);
// The tint wash behind a row: strongest when selected, lighter when hovered; `hovered` runs from 0
// to 1 while the pointer comes in.
double tintWashOpacity(bool selected, double hovered);
// The title's opacity, likewise.
double titleOpacity(bool selected, double hovered);

} // namespace velk
