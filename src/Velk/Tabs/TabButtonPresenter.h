#pragma once

#include <VelkSync/TabTint.h>

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace velk {

class DynamicColor;
class TerminalSession;

// One entry of a terminal capsule's context menu, top to bottom; a separator has no title.
struct TabMenuEntry {
    enum class Action { separator, moveToNewWindow, openBrowserInTab, monitoring, customize, openPullRequest, openHere, remindMe };

    Action action = Action::separator;
    QString title;

    friend bool operator==(const TabMenuEntry&, const TabMenuEntry&) = default;
};

// What a tab's capsule in the horizontal tab strip shows and offers, from its tab and the pointer
// alone: alike for every kind of tab, but for the leading icon and the context menu.
class TabButtonPresenter {
public:
    // A browser tab's leading icon.
    enum class BrowserIcon { spinner, symbol, favicon, globe };

    static constexpr int maxTitleWidth = 160;
    static constexpr QStringView customizeTitle = u"Customize…";

    TabButtonPresenter() = delete;

    static double titleOpacity(bool selected, bool hovered);
    static bool showsCloseButton(bool selected, bool hovered);
    // The control-colour fill of the capsule: only under the pointer of a tab not selected.
    static double fillOpacity(bool selected, bool hovered);
    // The opacity of the tint a tinted capsule shows (a terminal's wash, a browser tab's border).
    static double tintOpacity(bool selected, bool hovered);

    // A loading page shows the spinner whatever else the tab has; a chosen symbol beats the favicon.
    static BrowserIcon browserIcon(bool isLoading, bool hasSymbol, bool hasFavicon);
    // A browser tab's chosen symbol and globe take the tab's tint, else the secondary text colour.
    static const DynamicColor& browserSymbolColor(std::optional<sync::TabTint> tint);
    // A terminal's icon takes the tab's tint, else the status colour.
    static const DynamicColor& terminalIconColor(const TerminalSession& session);
    // A terminal's menu. The monitoring submenu needs the policy store; without one it is left out.
    static QList<TabMenuEntry> terminalMenu(bool hasPullRequest, bool hasMonitoring);
};

} // namespace velk
