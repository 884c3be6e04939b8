/*
 * Turns a text style into the application's font at a fixed pixel size and weight.
 */
#include "TextStyle.h"

#include <QGuiApplication>

namespace velk {

namespace {

int pixelSize(TextStyle style)
{
    switch (style) {
    case TextStyle::title:
        return 22;
    case TextStyle::title3:
        return 15;
    case TextStyle::headline:
    case TextStyle::body:
        // Both leave the switch for the 13 below.
        break;
    case TextStyle::callout:
        return 12;
    case TextStyle::subheadline:
        return 11;
    case TextStyle::caption:
        return 10;
    }
    return 13;
}

} // namespace

// A headline asked for in Bold stays Bold; an explicit Normal can't be told from the default and
// becomes DemiBold.
QFont textStyleFont(TextStyle style, QFont::Weight weight)
{
    // The headline style is the body's size, made semibold.
    if (style == TextStyle::headline && weight == QFont::Normal)
        weight = QFont::DemiBold;
    return systemFont(pixelSize(style), weight);
}

QFont systemFont(int pixelSize, QFont::Weight weight)
{
    // Works on a copy, so the family stays and the application's font isn't changed.
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace velk
