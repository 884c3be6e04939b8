/*
 * Paints a see-through surface under a small control and answers whether a point lies on it. Both
 * paint() and contains() take their outline from path(), so what is drawn and what is hit follow
 * the same geometry, except that paint() shrinks the bounds by half the border first. The layers
 * go down in a fixed order, fill, sheen, pointer highlight and border, and each blends over the
 * ones before it.
 */
#include "LiquidGlassModifier.h"

#include "Palette.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace velk {

namespace {

constexpr qreal fillOpacityDark = 0.72;
constexpr qreal fillOpacityLight = 0.78;
constexpr qreal tintOpacity = 0.24;
constexpr qreal borderOpacity = 0.9;
constexpr qreal borderWidth = 1.0;
// A faint sheen from the top edge: the part of the look that reads as glass rather than as a flat fill.
constexpr qreal sheenOpacity = 0.07;
constexpr qreal hoverOpacity = 0.06;
constexpr qreal pressOpacity = 0.12;

// Moves red, green and blue `amount` of the way from `below` to `above`: red 0.2 towards 1.0 by
// 0.24 gives 0.392. Alpha stays that of `below`, so a tint changes the hue of the glass but not
// how much shows through, and the tint's own alpha has no effect.
QColor blended(const QColor& below, const QColor& above, qreal amount)
{
    const auto mix = [amount](qreal a, qreal b) { return a + (b - a) * amount; };
    QColor colour = QColor::fromRgbF(float(mix(below.redF(), above.redF())), float(mix(below.greenF(), above.greenF())),
                                     float(mix(below.blueF(), above.blueF())));
    colour.setAlphaF(below.alphaF());
    return colour;
}

} // namespace

QPainterPath LiquidGlassModifier::path(const QRectF& bounds) const
{
    QPainterPath outline;
    switch (shape.kind) {
    case GlassShape::Kind::rect:
        if (shape.cornerRadius > 0)
            outline.addRoundedRect(bounds, shape.cornerRadius, shape.cornerRadius);
        else
            outline.addRect(bounds);
        break;
    case GlassShape::Kind::capsule: {
        // Half the shorter side: bounds of 80 by 24 get radius 12, and square bounds come out as a
        // circle.
        const qreal radius = std::min(bounds.width(), bounds.height()) / 2;
        outline.addRoundedRect(bounds, radius, radius);
        break;
    }
    case GlassShape::Kind::circle: {
        const qreal diameter = std::min(bounds.width(), bounds.height());
        // Bounds of 40 by 24 at the origin give a circle 24 wide, from x 8 to x 32.
        QRectF circle(0, 0, diameter, diameter);
        circle.moveCenter(bounds.center());
        outline.addEllipse(circle);
        break;
    }
    }
    return outline;
}

bool LiquidGlassModifier::contains(const QRectF& bounds, QPointF point) const
{
    if (!active)
        return bounds.contains(point);
    return path(bounds).contains(point);
}

void LiquidGlassModifier::paint(QPainter& painter, const QRectF& bounds, Appearance appearance,
                                GlassInteraction interaction) const
{
    if (!active || bounds.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // The border is drawn on the half-pixel inside the bounds so it stays one crisp pixel wide.
    const QRectF inner = bounds.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    LiquidGlassModifier innerShape = *this;
    // The corner radius shrinks with the inset, so the curve keeps the same centre as the one
    // contains() tests: 8 becomes 7.5. Below 0.5 it stops at 0, and path() then takes the plain
    // rectangle. Capsule and circle derive their size from the shrunk bounds and need no
    // correction.
    if (shape.kind == GlassShape::Kind::rect)
        innerShape.shape.cornerRadius = std::max<qreal>(0, shape.cornerRadius - borderWidth / 2);
    const QPainterPath outline = innerShape.path(inner);

    QColor fill = withOpacity(Palette::controlBackground().resolve(appearance),
                              appearance == Appearance::dark ? fillOpacityDark : fillOpacityLight);
    if (tint)
        fill = blended(fill, *tint, tintOpacity);
    painter.fillPath(outline, fill);

    QLinearGradient sheen(bounds.topLeft(), bounds.bottomLeft());
    sheen.setColorAt(0, withOpacity(QColor(Qt::white), sheenOpacity));
    // The sheen has faded out at half the height; below that the gradient goes on with its last
    // colour, which is fully transparent.
    sheen.setColorAt(0.5, withOpacity(QColor(Qt::white), 0));
    painter.fillPath(outline, sheen);

    if (interactive && interaction != GlassInteraction::none) {
        const qreal amount = interaction == GlassInteraction::pressed ? pressOpacity : hoverOpacity;
        painter.fillPath(outline, withOpacity(Palette::textPrimary().resolve(appearance), amount));
    }

    painter.setPen(QPen(withOpacity(Palette::separator().resolve(appearance), borderOpacity), borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.restore();
}

} // namespace velk
