#pragma once

#include <Velk/Windows/TabEntry.h>

#include <QList>

namespace velk {

class TerminalSession;

// A window's tabs sorted by what they need from the user, each list in the window's tab order.
// The tray lists terminals rather than tabs: its rows are never dragged or reordered.
struct SidebarGroups {
    QList<TabEntry> review;
    QList<TabEntry> active;
    QList<TerminalSession*> background;
    QList<TabEntry> idle;
};

} // namespace velk
