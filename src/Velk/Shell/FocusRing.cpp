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
    painter.drawPath(shape);
    painter.restore();
}

} // namespace velk
