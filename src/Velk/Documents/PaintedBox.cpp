/*
 * Paints a rounded fill and then a border over it, either of which may be absent. Colours are
 * looked up at each paint, so they follow the palette.
 */
#include "PaintedBox.h"

#include "DocumentColors.h"

#include <QPainter>
#include <QPainterPath>

namespace velk {

PaintedBox::PaintedBox(Look look, QWidget* parent)
    : QWidget(parent)
    , m_look(look)
{
}

void PaintedBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    if (m_look.fill) {
        QColor fill = documentColor(m_look.fill->role, appearance);
        // The look's opacity multiplies the colour's own alpha: 0.5 of 0.5 gives 0.25.
        fill.setAlphaF(fill.alphaF() * float(m_look.fill->opacity));
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_look.cornerRadius, m_look.cornerRadius);
        painter.fillPath(path, fill);
    }
    if (m_look.border) {
        painter.setPen(QPen(documentColor(*m_look.border, appearance), 1.0));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen's width so the edges do not clip the line.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_look.cornerRadius,
                                m_look.cornerRadius);
    }
}

} // namespace velk
