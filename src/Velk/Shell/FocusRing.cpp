/*
 * Strokes a path in the accent colour, the capsule form building its path from the bounds first.
 */
#include "FocusRing.h"

#include "Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace velk {

void paintFocusRing(QPainter& painter, const QPainterPath& shape, Appearance appearance)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Palette::accent().resolve(appearance), 1.5));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the path, so 0.75 of its 1.5 width falls outside the shape and needs
    // room there.
    painter.drawPath(shape);
    painter.restore();
}

void paintCapsuleFocusRing(QPainter& painter, const QRectF& bounds, Appearance appearance)
{
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    paintFocusRing(painter, capsule, appearance);
}

} // namespace velk
