#pragma once

#include <QList>
#include <QString>


namespace velk {

class DynamicColor;
class TerminalSession;

// One entry of a tab capsule's context menu, top to bottom; a separator has no title.
struct TabMenuEntry {
    enum class Action { separator, moveToNewWindow, openBrowserInTab, monitoring, customize, openPullRequest, openHere, remindMe };

    Action action = Action::separator;
    QString title;

    friend bool operator==(const TabMenuEntry&, const TabMenuEntry&) = default;
};

// What a terminal's capsule in the horizontal tab strip shows and offers, from the session and
// the pointer alone.
class SessionTabButtonPresenter {
public:
    static constexpr int maxTitleWidth = 160;

    SessionTabButtonPresenter() = delete;

    // The leading icon's colour: the tab's tint, else the status colour.
    static const DynamicColor& iconColor(const TerminalSession& session);
    static double titleOpacity(bool selected, bool hovered);
    static bool showsCloseButton(bool selected, bool hovered);
    // The control-colour fill under a hovered capsule that is not selected; 0 otherwise.
    static double baseFillOpacity(bool selected, bool hovered);
    static double tintWashOpacity(bool selected, bool hovered);
    // The monitoring submenu needs the policy store; without one it is left out.
    static QList<TabMenuEntry> contextMenu(bool hasPullRequest, bool hasMonitoring);
};

} // namespace velk
