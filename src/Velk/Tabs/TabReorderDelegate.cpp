/*
 * Turns the drag events over one tab into changes of the window's tab list. Each event has to pass
 * validateDrop() first; entering then reorders at once, and dropping finishes the drag. The mark
 * shared with the host by reference decides the case: set, the drag is the strip's own; empty, the
 * tab comes from elsewhere.
 */
#include "TabReorderDelegate.h"

#include "TabDropActions.h"

#include <Velk/Sidebar/TabDragPayload.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QDropEvent>
#include <QMimeData>

namespace velk {

TabReorderDelegate::TabReorderDelegate(const QUuid& destinationSessionID, WindowSessionModel& windowModel,
                                       std::optional<QUuid>& draggedSessionID)
    : m_destinationSessionID(destinationSessionID)
    , m_windowModel(windowModel)
    , m_draggedSessionID(draggedSessionID)
{
}

bool TabReorderDelegate::validateDrop(const QDropEvent& event)
{
    return event.source() != nullptr && event.mimeData()->hasFormat(TabDragPayload::mimeType);
}

void TabReorderDelegate::dropEntered()
{
    if (!m_draggedSessionID)
        return;
    // No list comes back when the tab is over itself or either tab is gone, and the model is then
    // left alone.
    if (auto reordered = TabDropActions::liveReorder(m_windowModel.tabs(), *m_draggedSessionID, m_destinationSessionID))
        m_windowModel.setTabs(std::move(*reordered));
}

bool TabReorderDelegate::performDrop(const QMimeData& data)
{
    if (m_draggedSessionID) {
        m_draggedSessionID.reset();
        return true;
    }
    // If this tab has left the list there is no index, and the newcomer goes to the end.
    return TabDropActions::acceptTabDrop(data, m_windowModel,
                                         TabDropActions::indexOf(m_windowModel.tabs(), m_destinationSessionID));
}

void TabReorderDelegate::dragEnterEvent(QDragEnterEvent& event)
{
    if (!validateDrop(event))
        return;
    event.acceptProposedAction();
    dropEntered();
}

void TabReorderDelegate::dragMoveEvent(QDragMoveEvent& event)
{
    if (validateDrop(event))
        event.acceptProposedAction();
}

void TabReorderDelegate::dropEvent(QDropEvent& event)
{
    if (!validateDrop(event))
        return;
    if (performDrop(*event.mimeData()))
        event.acceptProposedAction();
}

} // namespace velk
