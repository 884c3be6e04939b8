#pragma once

#include <Velk/Shell/Appearance.h>
#include <Velk/Shell/GlassShape.h>

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <optional>

class QPainter;

namespace velk {

// Where the pointer is, for glass that responds to it.
enum class GlassInteraction { none, hovered, pressed };

// The translucent surface small floating controls sit on: a see-through fill of the control colour,
// optionally tinted, with a 1 px border, in the chosen shape; interactive glass lightens under the
// pointer and more while pressed. Qt Widgets cannot blur what lies behind, so the translucency is
// the whole effect. Inactive glass draws nothing and leaves the hit area the plain bounds.
struct LiquidGlassModifier {
    bool active = true;
    bool interactive = false;
    GlassShape shape = GlassShape::capsule();
    std::optional<QColor> tint;

    // The outline within `bounds`: the rectangle with rounded corners, the capsule whose ends are
    // half circles of the shorter side, or the largest circle centred in them.
    QPainterPath path(const QRectF& bounds) const;
    // Whether a press at `point` lands on the surface.
    bool contains(const QRectF& bounds, QPointF point) const;
    // Paints the glass below the content; the painter's state is left as it was.
    void paint(QPainter& painter, const QRectF& bounds, Appearance appearance,
               GlassInteraction interaction = GlassInteraction::none) const;
};

} // namespace velk
