/*
 * Paints a full-width line one pixel high, resolving the separator colour at each paint so that a
 * palette change shows at the next one.
 */
#include "Divider.h"

#include <Velk/Shell/Palette.h>

#include <QPainter>

namespace velk {

Divider::Divider(qreal opacity, QWidget* parent)
    : QWidget(parent)
    , m_opacity(opacity)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), withOpacity(Palette::separator().resolve(appearanceOf(palette())), m_opacity));
}

} // namespace velk
