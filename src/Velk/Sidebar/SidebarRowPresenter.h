#pragma once

#include <Velk/AgentChannel/SessionPin.h>
#include <Velk/Sessions/PullRequestInfo.h>
#include <Velk/Tabs/SessionStatusStyle.h>
#include <VelkSync/TabTint.h>

#include <QList>
#include <QString>

#include <optional>

namespace velk {

class BrowserSession;
class TerminalSession;

// One entry of a terminal row's context menu, top to bottom; a separator has no title.
struct SidebarMenuEntry {
    enum class Action { separator, moveToNewWindow, openBrowserInTab, openPullRequest, openHere, pin };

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
    // The second line shows when there is a repository or a running agent.
    static bool hasSecondLine(const TerminalSession& session);
};

// A browser tab's title: its custom title, its page title, its host, else "New Tab".
QString browserRowTitle(const BrowserSession& browser);
// The tint wash behind a row: strongest when selected, lighter when hovered.
double tintWashOpacity(bool selected, bool hovered);

} // namespace velk
