#pragma once

#include <Velk/Shell/Palette.h>

#include <QColor>
#include <QFont>

class QWidget;

namespace velk {

// The text styles and colours of the Changes screens, in pixels as the rest of Velk draws them.
namespace changesLook {

enum class TextStyle { body, callout, subheadline, headline, title3 };

QFont font(TextStyle style, QFont::Weight weight = QFont::Normal);
// A system font of a given size and weight.
QFont systemFont(int pixels, QFont::Weight weight = QFont::Normal);
// The palette colour as it reads on `widget` now.
QColor colour(const QWidget& widget, const DynamicColor& named);
// Sets a label-like widget's text colour to a palette colour, in the look of the moment and in each
// look it moves to.
void setTextColour(QWidget& widget, const DynamicColor& named);

} // namespace changesLook

} // namespace velk
