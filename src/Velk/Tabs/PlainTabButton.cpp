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
    // Follows the button's state, which a screen reader may change without a click. The tab shown
    // stays checked: turning it off shows it checked again.
    connect(this, &QToolButton::toggled, this, [this](bool checked) {
        if (checked)
            m_window.select(m_tab);
        else if (m_window.viewMode() == m_tab.viewMode())
            setChecked(true);
    });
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
