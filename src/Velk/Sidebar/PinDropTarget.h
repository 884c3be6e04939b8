#pragma once

#include <QStringList>

#include <functional>

class QDragEnterEvent;
class QDropEvent;

namespace velk {

// What a section and the background tray do with a dragged tab: accept only tabs dragged inside
// this process, and on the drop hand the tab's id, as an upper-case UUID, to the pin action.
// Anything that does not decode is ignored.
class PinDropTarget {
public:
    PinDropTarget() = delete;

    static bool accepts(const QDragEnterEvent& event);
    static void drop(QDropEvent& event, const std::function<bool(const QStringList&)>& onPin);
};

} // namespace velk
