#include "PlainTabButton.h"

#include <Velk/Windows/WindowSessionModel.h>

namespace velk {

PlainTabButton::PlainTabButton(WindowSessionModel& window, const TabEntry& tab, std::optional<QUuid>& draggedSessionID,
                               QWidget* parent)
    : QToolButton(parent)
    , m_window(window)
    , m_tab(tab)
    , m_dropTarget(tab.id, window, draggedSessionID)
{
    setAutoRaise(true);
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    connect(this, &QToolButton::clicked, this, [this] { m_window.select(m_tab); });
}

void PlainTabButton::dragEnterEvent(QDragEnterEvent* event)
{
    m_dropTarget.dragEnterEvent(*event);
}

void PlainTabButton::dragMoveEvent(QDragMoveEvent* event)
{
    m_dropTarget.dragMoveEvent(*event);
}

void PlainTabButton::dropEvent(QDropEvent* event)
{
    m_dropTarget.dropEvent(*event);
}

} // namespace velk
