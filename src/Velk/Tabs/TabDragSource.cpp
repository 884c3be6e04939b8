#include "TabDragSource.h"

#include <Velk/Sidebar/TabDragPayload.h>

#include <QDrag>
#include <QMimeData>
#include <QWidget>

namespace velk {

QMimeData* TabDragSource::itemProvider(const WindowID& windowID, const QUuid& sessionID)
{
    auto* data = new QMimeData;
    data->setData(TabDragPayload::mimeType, TabDragPayload{windowID, sessionID}.encode());
    return data;
}

void TabDragSource::run(QWidget& source, const WindowID& windowID, const QUuid& sessionID,
                        std::optional<QUuid>& draggedSessionID)
{
    // Set before the drag starts, so the first tab it enters already sees which tab moves.
    draggedSessionID = sessionID;
    auto* drag = new QDrag(&source);
    drag->setMimeData(itemProvider(windowID, sessionID));
    drag->setPixmap(source.grab());
    drag->setHotSpot(QPoint(source.width() / 2, source.height() / 2));
    drag->exec(Qt::MoveAction);
    // A stale mark would make the next drop of another window's tab on this strip look like the
    // end of a local drag, and swallow it.
    draggedSessionID.reset();
}

} // namespace velk
