#pragma once

#include <Velk/Windows/WindowID.h>

#include <QUuid>

#include <optional>

class QMimeData;
class QWidget;

namespace velk {

// Starting the drag of a tab from a tab strip.
class TabDragSource {
public:
    TabDragSource() = delete;

    // What a dragged tab carries: the tab payload of the window and tab under our own MIME type.
    static QMimeData* itemProvider(const WindowID& windowID, const QUuid& sessionID);
    // Marks the tab as the host's dragged one, runs the drag with the widget's picture until it
    // ends, and then clears the mark, whether the tab was dropped anywhere or not.
    static void run(QWidget& source, const WindowID& windowID, const QUuid& sessionID,
                    std::optional<QUuid>& draggedSessionID);
};

} // namespace velk
