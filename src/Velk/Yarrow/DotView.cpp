/*
 * Paints an antialiased circle filling a fixed square, with its colour resolved from the current
 * palette at each paint; mouse events pass through to whatever lies beneath.
 */
#include "DotView.h"

#include <QPainter>

namespace velk {

DotView::DotView(int diameter, const DynamicColor& colour, QWidget* parent)
    : QWidget(parent)
    , m_colour(colour)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DotView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour.resolve(appearanceOf(palette())));
    painter.drawEllipse(QRectF(rect()));
}

} // namespace velk
