/*
 * Paints a small schematic of a window with its tabs along the top or down the side. The
 * orientation is fixed at construction, while sizes and colours are worked out afresh in each
 * paint from the widget's size, its palette and the window's theme colour. A change of tint
 * therefore only has to schedule a repaint.
 */
#include "WelcomeLayoutPreview.h"

#include "WelcomeStyle.h"

#include <Velk/Shell/Palette.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QPainter>
#include <QPainterPath>

namespace velk {

WelcomeLayoutPreview::WelcomeLayoutPreview(WindowSessionModel& window, bool vertical, QWidget* parent)
    : QWidget(parent)
    , m_window(window)
    , m_vertical(vertical)
{
    setFixedHeight(72);
    setMinimumWidth(80);
    connect(&window, &WindowSessionModel::themeTintChanged, this, qOverload<>(&QWidget::update));
}

void WelcomeLayoutPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    const QColor primary = Palette::textPrimary().resolve(appearance);
    const qreal w = width();
    const qreal h = height();

    QPainterPath outline;
    // The half-pixel inset puts the middle of the 1 px pen on pixel centres, so the border stays
    // sharp and inside the widget.
    outline.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 6, 6);
    painter.setPen(QPen(withOpacity(primary, 0.30), 1));
    painter.drawPath(outline);

    painter.setPen(Qt::NoPen);
    // Bar length follows the width. At 200 px a sidebar bar is 44 px long and a strip bar 32 px.
    const qreal barWidth = (m_vertical ? 0.22 : 0.16) * w;
    constexpr qreal barHeight = 5;
    constexpr qreal spacing = 4;
    constexpr qreal inset = 8;
    for (int bar = 0; bar < 3; ++bar) {
        const QColor fill = bar == 0 ? withOpacity(WelcomeStyle::accent(m_window, appearance), 0.85) : withOpacity(primary, 0.30);
        // Sidebar bars step downwards, at y 8, 17 and 26; strip bars step to the right, at x 8, 44
        // and 80 in a widget 200 px wide.
        const QPointF origin = m_vertical ? QPointF(inset, inset + bar * (barHeight + spacing))
                                          : QPointF(inset + bar * (barWidth + spacing), inset);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(origin, QSizeF(barWidth, barHeight)), barHeight / 2, barHeight / 2);
    }

    painter.setBrush(withOpacity(primary, 0.20));
    if (m_vertical)
        painter.drawRect(QRectF(0.3 * w, 6, 1, h - 12));
    else
        painter.drawRect(QRectF(6, 0.28 * h, w - 12, 1));
}

} // namespace velk
