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
    window()->activateWindow();
    window()->raise();
    if (QWindow* handle = window()->windowHandle())
        handle->startSystemMove();
}

} // namespace velk
