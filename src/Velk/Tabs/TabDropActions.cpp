/*
 * Works out new tab orders on copies of the list and hands finished lists to the window models. A
 * reorder within a window goes through liveReorder() and move(), which leave it to the caller to
 * set the result. A tab from another window goes through acceptTabDrop(), which decodes the
 * payload and leaves the change to moveTab() on a later turn of the event loop.
 */
#include "TabDropActions.h"

#include <Velk/Sidebar/TabDragPayload.h>
#include <Velk/Windows/WindowSessionModel.h>
#include <Velk/Windows/WindowStore.h>

#include <QMimeData>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace velk {

QList<TabEntry> TabDropActions::move(QList<TabEntry> tabs, qsizetype from, qsizetype toOffset)
{
    const TabEntry moved = tabs.takeAt(from);
    // Taking the entry out shifts all later ones down by one: in [A, B, C], moving 0 to offset 2
    // inserts A at 1 and gives [B, A, C].
    tabs.insert(toOffset > from ? toOffset - 1 : toOffset, moved);
    return tabs;
}

std::optional<qsizetype> TabDropActions::indexOf(const QList<TabEntry>& tabs, const QUuid& id)
{
    const auto found = std::find_if(tabs.cbegin(), tabs.cend(), [&id](const TabEntry& tab) { return tab.id == id; });
    if (found == tabs.cend())
        return std::nullopt;
    return qsizetype(found - tabs.cbegin());
}

std::optional<QList<TabEntry>> TabDropActions::liveReorder(const QList<TabEntry>& tabs, const QUuid& dragged,
                                                           const QUuid& destination)
{
    if (dragged == destination)
        return std::nullopt;
    const std::optional<qsizetype> from = indexOf(tabs, dragged);
    const std::optional<qsizetype> to = indexOf(tabs, destination);
    if (!from || !to)
        return std::nullopt;
    // Moving forward, the offset is one past the destination: A dragged onto C in [A, B, C] is
    // move(0, 3) and gives [B, C, A], while C dragged onto A is move(2, 0) and gives [C, A, B].
    return move(tabs, *from, *from < *to ? *to + 1 : *to);
}

void TabDropActions::moveTab(const TabDragPayload& payload, WindowSessionModel& target, std::optional<qsizetype> index)
{
    if (payload.sourceWindowID == target.id())
        return;
    if (WindowSessionModel* source = target.windows().model(payload.sourceWindowID)) {
        // Asked while the tab is still in the source's list, before setTabs() takes it out.
        const bool wasSelected = source->isSelected(payload.sessionID);
        QList<TabEntry> left = source->tabs();
        left.removeIf([&payload](const TabEntry& tab) { return tab.id == payload.sessionID; });
        source->setTabs(std::move(left));
        // The source window stays open, even with no tab left, and the session keeps running.
        if (wasSelected)
            source->selectFallbackTab();
    }
    target.insertTab(payload.sessionID, index.value_or(target.tabs().size()));
    // Looked up again instead of trusting `index`, so the entry selected is the one that is really
    // in the list.
    if (const std::optional<qsizetype> inserted = indexOf(target.tabs(), payload.sessionID))
        target.select(target.tabs().at(*inserted));
}

bool TabDropActions::acceptTabDrop(const QMimeData& data, WindowSessionModel& target, std::optional<qsizetype> index)
{
    if (!data.hasFormat(TabDragPayload::mimeType))
        return false;
    const std::optional<TabDragPayload> payload = TabDragPayload::decode(data.data(TabDragPayload::mimeType));
    // Tab data that does not decode still counts as taken, but no tab moves.
    if (!payload)
        return true;
    // After the drop event: the move rebuilds both windows' tab strips, whose buttons are still
    // handling the drag.
    QTimer::singleShot(0, &target, [payload = *payload, window = QPointer<WindowSessionModel>(&target), index] {
        if (window)
            moveTab(payload, *window, index);
    });
    return true;
}

} // namespace velk
