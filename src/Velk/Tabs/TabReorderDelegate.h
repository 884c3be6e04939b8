#pragma once

#include <QUuid>

#include <optional>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;

namespace velk {

class WindowSessionModel;

// The drop target on one tab of a window's tab strip. While a tab dragged from the same strip
// passes over it, the dragged tab takes this tab's place at once; a tab dropped here from another
// window moves into this window at this tab's place. Only drags from this process that carry tab
// data are taken: another running Velk cannot hand tabs over. GUI thread.
class TabReorderDelegate {
public:
    // `draggedSessionID` is the host strip's record of the tab its own drag carries, none between
    // drags; it outlives the delegate.
    TabReorderDelegate(const QUuid& destinationSessionID, WindowSessionModel& windowModel,
                       std::optional<QUuid>& draggedSessionID);

    static bool validateDrop(const QDropEvent& event);
    // The live reorder: the dragged tab of this strip takes the destination's place.
    void dropEntered();
    // Ends a drag of this strip (the order is final already), or takes a tab from elsewhere.
    bool performDrop(const QMimeData& data);

    void dragEnterEvent(QDragEnterEvent& event);
    void dragMoveEvent(QDragMoveEvent& event);
    void dropEvent(QDropEvent& event);

private:
    QUuid m_destinationSessionID;
    WindowSessionModel& m_windowModel;
    std::optional<QUuid>& m_draggedSessionID;
};

} // namespace velk
