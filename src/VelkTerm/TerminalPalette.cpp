#include "TerminalPalette.h"

#include <algorithm>
#include <cmath>

namespace velk::term {

namespace {

// Full-screen programs draw their panels in these colours on one another (light grey, white,
// green and yellow on blue; black on cyan, green and grey) and their meters on the default
// background: each of those pairs keeps a contrast of 3:1 in both looks. In the light look blue is
// therefore dark, and white and light grey are mid greys that still read on the light background.
constexpr std::array<QRgb, 16> darkNamed = {
    0x1d1f21, 0xcc6666, 0xb5bd68, 0xf0c674, 0x406aa8, 0xb294bb, 0x8abeb7, 0xc5c8c6,
    0x6a6a6a, 0xd54e53, 0xbcce4e, 0xe7c547, 0x7aa6da, 0xc397d8, 0x70c0b1, 0xeaeaea,
};

constexpr std::array<QRgb, 16> lightNamed = {
    0x1a1a1f, 0xc82829, 0x718c00, 0xad8300, 0x183c7c, 0x8959a8, 0x3a949a, 0x8a8c88,
    0x6b6b6b, 0xe0393a, 0x769600, 0xd09a00, 0x3a6fc8, 0x9b6bc0, 0x1f8f96, 0x8a8a88,
};

// WCAG 2 relative luminance and contrast ratio, which asks 3:1 of the parts of a user interface.
double luminance(const QColor& color)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

constexpr double visibleContrast = 3.0;

TerminalPalette make(const std::array<QRgb, 16>& named, QRgb foreground, QRgb background, QRgb cursorText,
                     QRgb selection)
{
    TerminalPalette palette;
    palette.foreground = QColor::fromRgb(foreground);
    palette.background = QColor::fromRgb(background);
    palette.cursor = palette.foreground;
    palette.cursorText = QColor::fromRgb(cursorText);
    palette.selection = QColor::fromRgba(selection);
    for (size_t i = 0; i < named.size(); ++i)
        palette.named[i] = QColor::fromRgb(named[i]);
    return palette;
}

} // namespace

QColor TerminalPalette::resolve(const TerminalColor& color, bool isForeground, bool bold) const
{
    switch (color.kind) {
    case TerminalColor::Kind::defaultColor:
        return isForeground ? foreground : background;
    case TerminalColor::Kind::indexed:
        if (color.index < 16) {
            // Bold text in one of the eight basic colours uses its bright twin, as xterm does.
            const int index = (bold && isForeground && color.index < 8) ? color.index + 8 : color.index;
            return named[static_cast<size_t>(index)];
        }
        return QColor::fromRgb(ReportedColors::cubeColor(color.index));
    case TerminalColor::Kind::rgb:
        return QColor(color.red, color.green, color.blue);
    }
    return foreground;
}

ReportedColors TerminalPalette::reported() const
{
    const auto rgb = [](const QColor& color) { return color.rgb() & 0xFFFFFFu; };
    ReportedColors colors;
    colors.foreground = rgb(foreground);
    colors.background = rgb(background.alpha() == 0 ? backdrop : background);
    colors.cursor = rgb(cursor);
    for (size_t i = 0; i < named.size(); ++i)
        colors.palette[i] = rgb(named[i]);
    return colors;
}

TerminalPalette TerminalPalette::reversed() const
{
    TerminalPalette result = *this;
    result.background = foreground;
    result.foreground = background.alpha() == 0 ? cursorText : background;
    return result;
}

QColor TerminalPalette::outlineCaretColor(const QColor& cellBackground) const
{
    // Over a see-through background what shows is not known: the caret keeps its colour.
    if (cellBackground.alpha() == 0 || contrast(cursor, cellBackground) >= visibleContrast)
        return cursor;
    return contrast(cursorText, cellBackground) > contrast(cursor, cellBackground) ? cursorText : cursor;
}

TerminalPalette TerminalPalette::dark()
{
    return make(darkNamed, 0xEDEBE8, 0x1c1c1f, 0x020805, 0x664a7ab0);
}

TerminalPalette TerminalPalette::light()
{
    return make(lightNamed, 0x1A1A1F, 0xfbfbf8, 0xF4F4F0, 0x554a7ab0);
}

} // namespace velk::term
