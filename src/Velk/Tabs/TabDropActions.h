#pragma once

#include <Velk/Windows/TabEntry.h>

#include <QList>
#include <QUuid>

#include <optional>

class QMimeData;

namespace velk {

struct TabDragPayload;
class WindowSessionModel;

// What a dragged tab does to the windows' tab lists, apart from any widget: the live reorder within
// a window, and the move of a tab from one window into another, which leaves its session running.
// GUI thread.
class TabDropActions {
public:
    TabDropActions() = delete;

    // The list with the entry at `from` taken out and put back at `toOffset`, an offset into the list
    // as it was before the move (so moving forward names the offset one past the new place).
    static QList<TabEntry> move(QList<TabEntry> tabs, qsizetype from, qsizetype toOffset);
    // The dragged tab takes the destination's place; the destination and the tabs between shift one
    // step toward the dragged tab's old place. None when either is missing or they are the same.
    static std::optional<QList<TabEntry>> liveReorder(const QList<TabEntry>& tabs, const QUuid& dragged,
                                                      const QUuid& destination);
    // Takes the tab out of its source window (found afresh in the target's registry; a closed source
    // is skipped), which then selects another tab if it showed this one, inserts it into the target at
    // `index` (the end without one) and selects it there. A drag from the target itself changes nothing.
    static void moveTab(const TabDragPayload& payload, WindowSessionModel& target, std::optional<qsizetype> index);
    // A drop of tab data from this process: false when the data carries no tab. Otherwise true, and
    // once the current event is over the payload, if it decodes, is moved into the target.
    static bool acceptTabDrop(const QMimeData& data, WindowSessionModel& target, std::optional<qsizetype> index);
    // The first index of the tab with the identifier, or none.
    static std::optional<qsizetype> indexOf(const QList<TabEntry>& tabs, const QUuid& id);
};

} // namespace velk
