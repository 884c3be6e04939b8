/*
 * Turns mouse drags into proposed pane widths. It keeps no width itself: each step reads the
 * present one through m_width, and the listener must apply what widthDragged reports.
 */
#include "SplitDivider.h"

#include <QMouseEvent>

namespace velk {

SplitDivider::SplitDivider(std::function<double()> width, std::function<double()> total, QWidget* parent)
    : QWidget(parent)
    , m_width(std::move(width))
    , m_total(std::move(total))
{
    setFixedWidth(int(PaneWidths::divider));
    setCursor(Qt::SplitHCursor);
}

void SplitDivider::mousePressEvent(QMouseEvent* event)
{
    // Measured in screen coordinates: the divider itself moves while the pane resizes.
    m_pressX = event->globalPosition().x();
    Q_EMIT widthDragged(m_drag.change(m_width(), 0, m_total()));
}

void SplitDivider::mouseMoveEvent(QMouseEvent* event)
{
    // The distance counts from the press: pressed at 900 and now at 880 gives -20.
    if (m_drag.isDragging())
        Q_EMIT widthDragged(m_drag.change(m_width(), event->globalPosition().x() - m_pressX, m_total()));
}

void SplitDivider::mouseReleaseEvent(QMouseEvent*)
{
    m_drag.end();
}

} // namespace velk
