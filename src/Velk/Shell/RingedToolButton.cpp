/*
 * Paints the stock tool button and then, while it has the focus, a rounded ring on top of it.
 */
#include "RingedToolButton.h"

#include "FocusRing.h"

#include <QPainter>
#include <QPainterPath>

namespace velk {

RingedToolButton::RingedToolButton(QWidget* parent)
    : QToolButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
}

void RingedToolButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QPainterPath outline;
    // Inset by one pixel, as painting beyond the widget's rectangle is clipped.
    outline.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    paintFocusRing(painter, outline, appearanceOf(palette()));
}

} // namespace velk
