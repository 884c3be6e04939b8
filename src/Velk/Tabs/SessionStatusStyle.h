#pragma once

#include <VelkSync/TabTint.h>

#include <QString>

namespace velk {

class DynamicColor;
class TerminalSession;

// How a terminal's state shows on its tab, the same in the tab strip and the sidebar.
class SessionStatusStyle {
public:
    SessionStatusStyle() = delete;

    // Attention first, then the status: launching and completed grey, running green, waiting for
    // input as attention, failed red.
    static const DynamicColor& statusColor(const TerminalSession& session);
    // Whether the small dot at the corner of a custom icon is drawn: needs the user, or not running.
    static bool showsStatusBadge(const TerminalSession& session);
    // The same state in words, for screen readers: "Waiting for input" while it needs the user.
    static QString statusText(const TerminalSession& session);
};

// The colour of a tab tint.
const DynamicColor& tabTintColor(sync::TabTint tint);

} // namespace velk
