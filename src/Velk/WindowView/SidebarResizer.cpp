/*
 * Turns mouse drags on a narrow strip into a sidebar width, saved in QSettings and announced by
 * widthChanged at each step. m_drag carries the drag's state from press to release.
 */
#include "SidebarResizer.h"

#include <QMouseEvent>
#include <QSettings>

namespace velk {

SidebarResizer::SidebarResizer(QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(stripWidth);
    setCursor(Qt::SplitHCursor);
}

double SidebarResizer::storedWidth()
{
    return QSettings().value(widthKey, PaneWidths::sidebarDefault).toDouble();
}

void SidebarResizer::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    m_pressX = event->globalPosition().x();
    // A translation of 0 starts the drag from the stored width before the pointer moves.
    drag(0);
}

void SidebarResizer::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed)
        drag(event->globalPosition().x() - m_pressX);
}

void SidebarResizer::mouseReleaseEvent(QMouseEvent*)
{
    m_pressed = false;
    m_drag.end();
}

void SidebarResizer::drag(double translation)
{
    const double width = m_drag.change(storedWidth(), translation);
    QSettings().setValue(widthKey, width);
    Q_EMIT widthChanged(width);
}

} // namespace velk
