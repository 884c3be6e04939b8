/*
 * Paints a round close button and takes clicks inside its circle alone. The owner reports its own
 * hover through setRowHovered, which repaints on a change.
 */
#include "SidebarCloseButton.h"

#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>

#include <QPainter>

using namespace Qt::StringLiterals;

namespace velk {

SidebarCloseButton::SidebarCloseButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFixedSize(16, 16);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setAccessibleName(u"Close"_s);
}

void SidebarCloseButton::setRowHovered(bool hovered)
{
    if (hovered == m_rowHovered)
        return;
    m_rowHovered = hovered;
    update();
}

bool SidebarCloseButton::hitButton(const QPoint& pos) const
{
    // Compares squared distances with 8 × 8 = 64, the radius being half of 16: (8, 1) gives 49 and
    // hits, the corner (0, 0) gives 128 and misses.
    const QPointF offset = QPointF(pos) - QRectF(rect()).center();
    return offset.x() * offset.x() + offset.y() * offset.y() <= 64.0;
}

void SidebarCloseButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    if (m_rowHovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::controlBackground().resolve(appearance));
        painter.drawEllipse(QRectF(rect()));
    }
    const QImage image = SymbolImage::render(u"xmark"_s, QSize(9, 9), Palette::textSecondary().resolve(appearance),
                                             SymbolImage::targetPixelRatio(painter));
    // Centred by hand: (16 - 9) / 2 = 3.5 on each side.
    painter.drawImage(QRectF(3.5, 3.5, 9, 9), image);
}

} // namespace velk
