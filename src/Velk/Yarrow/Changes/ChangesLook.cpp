/*
 * Turns the text styles into fonts with pixel sizes, and resolves palette colours against the look
 * of a given widget.
 */
#include "ChangesLook.h"

#include "FollowedTextColour.h"

#include <Velk/Shell/Appearance.h>

#include <QPalette>
#include <QWidget>

namespace velk::changesLook {

QFont font(TextStyle style, QFont::Weight weight)
{
    switch (style) {
    case TextStyle::body:
        return systemFont(13, weight);
    case TextStyle::callout:
        return systemFont(12, weight);
    case TextStyle::subheadline:
        return systemFont(11, weight);
    case TextStyle::headline:
        // Normal is also the default argument, so headline cannot be had in normal weight: Normal
        // becomes DemiBold, while Bold stays Bold.
        return systemFont(13, weight == QFont::Normal ? QFont::DemiBold : weight);
    case TextStyle::title3:
        return systemFont(15, weight);
    }
    // Reached only by a value outside the enumerators.
    return systemFont(13, weight);
}

QFont systemFont(int pixels, QFont::Weight weight)
{
    QFont result;
    result.setPixelSize(pixels);
    result.setWeight(weight);
    return result;
}

QColor colour(const QWidget& widget, const DynamicColor& named)
{
    // Resolved for this moment only; a caller that paints must ask again on each paint.
    return named.resolve(appearanceOf(widget.palette()));
}

void setTextColour(QWidget& widget, const DynamicColor& named)
{
    FollowedTextColour::apply(widget, named);
}

} // namespace velk::changesLook
