#pragma once

#include <Velk/Shell/Appearance.h>

class QPainter;
class QPainterPath;

namespace velk {

// The outline that marks the control the keyboard is on, drawn over the control's own shape.
void paintFocusRing(QPainter& painter, const QPainterPath& shape, Appearance appearance);

} // namespace velk
