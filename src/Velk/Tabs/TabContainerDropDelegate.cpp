/*
 * Watches a list widget's events through an event filter and takes over its drag and drop, so the
 * list needs no subclass. A drag is validated on entering, on moving and again on dropping, before
 * the tab is handed to TabDropActions.
 */
#include "TabContainerDropDelegate.h"

#include "TabDropActions.h"
#include "TabReorderDelegate.h"

#include <QDropEvent>
#include <QWidget>

namespace velk {

TabContainerDropDelegate::TabContainerDropDelegate(WindowSessionModel& windowModel, QWidget& list)
    : QObject(&list)
    , m_windowModel(windowModel)
{
    list.setAcceptDrops(true);
    list.installEventFilter(this);
}

bool TabContainerDropDelegate::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (TabReorderDelegate::validateDrop(*drag))
            drag->acceptProposedAction();
        // Refused drags are consumed as well, so the list's own handlers do not see them.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // No target tab is named here, and the drop is accepted only if the move itself succeeds.
        if (TabReorderDelegate::validateDrop(*drop)
            && TabDropActions::acceptTabDrop(*drop->mimeData(), m_windowModel, std::nullopt))
            drop->acceptProposedAction();
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace velk
