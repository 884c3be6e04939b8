/*
 * Draws a faint full ring with a stronger quarter arc over it, and turns the arc by a timer.
 * Showing the widget starts the timer and hiding it stops it; a tick only advances the angle and
 * asks for a repaint, which reads it.
 */
#include "ProgressSpinner.h"

#include <Velk/Shell/Palette.h>

#include <QPainter>

#include <chrono>

using namespace std::chrono_literals;

namespace velk {
namespace {

constexpr auto frameInterval = 50ms;
// Twelve steps of 50 ms make one turn in 600 ms.
constexpr int degreesPerFrame = 30;
// The indicator's small size, scaled to 0.8.
constexpr int side = 16;

} // namespace

ProgressSpinner::ProgressSpinner(QWidget* parent)
    : QWidget(parent)
{
    m_timer.setInterval(frameInterval);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + degreesPerFrame) % 360;
        update();
    });
}

QSize ProgressSpinner::sizeHint() const
{
    return {side, side};
}

void ProgressSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void ProgressSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void ProgressSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = Palette::textSecondary().resolve(appearanceOf(palette()));
    // Inset by 1.5 so that the 2 px pen, reaching 1 px to each side of the line, stays inside the
    // square, which is then centred in the widget.
    const QRectF circle = QRectF(QPointF(0, 0), QSizeF(side, side)).adjusted(1.5, 1.5, -1.5, -1.5)
                              .translated(QPointF(width() - side, height() - side) / 2);
    painter.setPen(QPen(withOpacity(colour, 0.25), 2));
    painter.drawEllipse(circle);
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree and counter-clockwise, so the negated angle turns
    // the arc clockwise.
    painter.drawArc(circle, -m_angle * 16, 90 * 16);
}

} // namespace velk
