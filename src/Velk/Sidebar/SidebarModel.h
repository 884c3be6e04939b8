#pragma once

#include "SidebarGroups.h"

#include <Velk/AgentChannel/SessionPin.h>
#include <Velk/Yarrow/Connection/YarrowTokenSource.h>

#include <QDateTime>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace velk {

class WindowSessionModel;

// The decisions of a window's vertical tab list: which section each tab belongs to and what a drop
// on a section or on the background tray changes. Keeps nothing but the reference time of the
// grouping (moved by a tick, so a terminal turns idle at the first tick past its quiet time) and
// the tab being dragged. GUI thread.
class SidebarModel {
public:
    SidebarModel(WindowSessionModel& window, QDateTime now);

    WindowSessionModel& window() const { return m_window; }
    QDateTime now() const { return m_now; }
    void setNow(const QDateTime& now) { m_now = now; }

    // Computed afresh on every call, from the window's tabs and the store's sessions.
    SidebarGroups bucketedTabs() const;
    // True while moving the reference time on could still move a tab to another section (a
    // terminal not yet quiet long enough to turn idle); once false, ticks change nothing.
    bool groupingMovesWithTime() const;
    // Pins every listed terminal of this window to `pin`, except that a drop to the background skips
    // terminals already there and a drop to the foreground skips those that are not. Strings that
    // are no UUID or name no terminal of the window are ignored. True when a pin changed.
    bool applyPinDrop(SessionPin pin, const QStringList& ids);

    // The Yarrow pills show while the integration is on and has credentials to reach the service.
    static bool showsYarrowPills(bool enabled, YarrowTokenSource::Kind source);

    std::optional<QUuid> draggedSessionID() const { return m_draggedSessionID; }
    void setDraggedSessionID(const std::optional<QUuid>& id) { m_draggedSessionID = id; }

private:
    WindowSessionModel& m_window;
    QDateTime m_now;
    std::optional<QUuid> m_draggedSessionID;
};

} // namespace velk
