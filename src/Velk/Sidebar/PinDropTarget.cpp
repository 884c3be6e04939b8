/*
 * Tests a dragged tab by source and format on entering and again on the drop, then passes a
 * decoded tab id to the pin callback.
 */
#include "PinDropTarget.h"

#include "TabDragPayload.h"

#include <QDropEvent>
#include <QMimeData>

namespace velk {

bool PinDropTarget::accepts(const QDragEnterEvent& event)
{
    return event.source() != nullptr && event.mimeData()->hasFormat(TabDragPayload::mimeType);
}

void PinDropTarget::drop(QDropEvent& event, const std::function<bool(const QStringList&)>& onPin)
{
    if (!event.source() || !event.mimeData()->hasFormat(TabDragPayload::mimeType))
        return;
    // Comes before decoding, so an undecodable payload also ends as an accepted drop.
    event.acceptProposedAction();
    if (const auto payload = TabDragPayload::decode(event.mimeData()->data(TabDragPayload::mimeType)))
        onPin({payload->sessionID.toString(QUuid::WithoutBraces).toUpper()});
}

} // namespace velk
