/*
 * A small round button that paints its mark at all times and a disc behind it only while the tab
 * around it is hovered. The owning tab passes that state in through setTabHovered(), because the
 * pointer may be over the tab without being over the button.
 */
#include "TabCloseButton.h"

#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>

#include <QPainter>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int markSide = 10;

} // namespace

TabCloseButton::TabCloseButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFixedSize(side, side);
    // Clicking to close must not take the keyboard focus from where it is.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setAccessibleName(u"Close"_s);
}

void TabCloseButton::setTabHovered(bool hovered)
{
    if (hovered == m_tabHovered)
        return;
    m_tabHovered = hovered;
    update();
}

bool TabCloseButton::hitButton(const QPoint& pos) const
{
    const QPointF offset = QPointF(pos) - QRectF(rect()).center();
    // Only the disc takes clicks, not the corners of the square. With the centre at (9, 9) the
    // limit is 81: the point (9, 0) gives 81 and hits, while (0, 0) gives 162 and misses.
    return offset.x() * offset.x() + offset.y() * offset.y() <= (side / 2.0) * (side / 2.0);
}

void TabCloseButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    if (m_tabHovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::controlBackground().resolve(appearance));
        painter.drawEllipse(QRectF(rect()));
    }
    const QColor mark = withOpacity(Palette::textPrimary().resolve(appearance), 0.7);
    const QImage image =
        SymbolImage::render(u"xmark"_s, QSize(markSide, markSide), mark, SymbolImage::targetPixelRatio(painter));
    // (18 - 10) / 2 leaves 4 px on every side of the mark.
    const qreal inset = (side - markSide) / 2.0;
    painter.drawImage(QRectF(inset, inset, markSide, markSide), image);
}

} // namespace velk
