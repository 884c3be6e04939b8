/*
 * Paints a filled circle of fixed size with the initials centred on it, in colours resolved from
 * the widget's palette.
 */
#include "InitialsAvatar.h"

#include <Velk/Shell/Palette.h>
#include <Velk/Yarrow/TextStyle.h>

#include <QPainter>

namespace velk {

namespace {

constexpr int side = 24;

} // namespace

InitialsAvatar::InitialsAvatar(QString initials, QWidget* parent)
    : QWidget(parent)
    , m_initials(std::move(initials))
{
    setFixedSize(side, side);
}

void InitialsAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Resolved at each paint and not stored, so a repaint after a palette change picks up the new
    // appearance.
    const Appearance appearance = appearanceOf(palette());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::controlBackground().resolve(appearance));
    painter.drawEllipse(QRectF(rect()));
    painter.setFont(systemFont(10, QFont::DemiBold));
    painter.setPen(Palette::textSecondary().resolve(appearance));
    painter.drawText(rect(), Qt::AlignCenter, m_initials);
}

} // namespace velk
