/*
 * Tells a click from a drag by one optional position, set only while a left press is still
 * undecided.
 */
#include "TabPress.h"

#include <QApplication>
#include <QMouseEvent>

#include <utility>

namespace velk {

void TabPress::press(QMouseEvent& event)
{
    event.accept();
    m_pressedAt.reset();
    if (event.button() == Qt::LeftButton)
        m_pressedAt = event.position().toPoint();
}

bool TabPress::startsDrag(const QMouseEvent& event)
{
    if (!m_pressedAt || !(event.buttons() & Qt::LeftButton)
        || (event.position().toPoint() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return false;
    m_pressedAt.reset();
    return true;
}

bool TabPress::release(const QMouseEvent& event)
{
    // The exchange runs first, so releasing any button ends the press; after a drag has started,
    // this returns false.
    return std::exchange(m_pressedAt, std::nullopt).has_value() && event.button() == Qt::LeftButton;
}

} // namespace velk
