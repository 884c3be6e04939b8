#pragma once

#include <Velk/Shell/Appearance.h>

class QPainter;
class QPainterPath;
class QRectF;

namespace velk {

// The outline that marks the control the keyboard is on, drawn over the control's own shape.
void paintFocusRing(QPainter& painter, const QPainterPath& shape, Appearance appearance);
// The same outline for a capsule-shaped control: the capsule that fills `bounds`.
void paintCapsuleFocusRing(QPainter& painter, const QRectF& bounds, Appearance appearance);

} // namespace velk
