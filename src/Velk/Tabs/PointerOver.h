#pragma once

#include <QCursor>
#include <QWidget>

namespace velk {

// Whether the pointer is over the widget now, asked of the window system. A menu or popup grabs the
// pointer while it is open, so the widget under it sees no leave event when the pointer moves away,
// and Qt's own under-mouse flag stays as it was until the pointer moves again after the popup closed.
inline bool pointerIsOver(const QWidget& widget)
{
    return widget.isVisible() && widget.rect().contains(widget.mapFromGlobal(QCursor::pos()));
}

} // namespace velk
