/*
 * Moves the whole window when the left button is dragged on this widget, with m_press telling a
 * drag from a click.
 */
#include "WindowDragArea.h"

#include <QMouseEvent>
#include <QWindow>

namespace velk {

void WindowDragArea::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_press.press(*event);
    window()->activateWindow();
    window()->raise();
}

void WindowDragArea::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_press.startsDrag(*event)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The handle is null until the native window exists; then no move starts.
    if (QWindow* handle = window()->windowHandle())
        handle->startSystemMove();
}

void WindowDragArea::mouseReleaseEvent(QMouseEvent* event)
{
    m_press.release(*event);
    QWidget::mouseReleaseEvent(event);
}

} // namespace velk
