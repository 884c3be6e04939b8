#pragma once

#include "TabReorderDelegate.h"

#include <Velk/Windows/TabEntry.h>

#include <QToolButton>

#include <optional>

namespace velk {

class WindowSessionModel;

// A browser or welcome tab in the horizontal strip, as a plain checkable button until those tabs
// get capsules of their own. Like every tab of the strip it is a drop target; a browser tab can
// also be dragged, and its menu puts a terminal in its place.
class PlainTabButton : public QToolButton {
    Q_OBJECT

public:
    PlainTabButton(WindowSessionModel& window, const TabEntry& tab, std::optional<QUuid>& draggedSessionID,
                   QWidget* parent = nullptr);

Q_SIGNALS:
    // A drag started from this button ended, dropped or not.
    void dragFinished();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    WindowSessionModel& m_window;
    TabEntry m_tab;
    std::optional<QUuid>& m_draggedSessionID;
    TabReorderDelegate m_dropTarget;
    std::optional<QPoint> m_pressedAt;
};

} // namespace velk
