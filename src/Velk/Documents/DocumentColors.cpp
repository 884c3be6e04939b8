/*
 * Turns a document's colour roles and font descriptions into Qt colours and fonts. A colour is
 * resolved for the appearance passed in, so it has to be asked for again when the appearance
 * changes. A font starts as a copy of a desktop font, whose size, weight and slant are then
 * overwritten.
 */
#include "DocumentColors.h"

#include <Velk/Shell/Palette.h>

#include <QFontDatabase>
#include <QGuiApplication>

namespace velk {

using documents::ColorRole;
using documents::FontWeight;

namespace {

const DynamicColor& paletteColor(ColorRole role)
{
    switch (role) {
    case ColorRole::textPrimary:
        // Leaves the switch for the return below it, which also serves a value that matches no
        // case; with no default label, compilers can warn about a role that was forgotten.
        break;
    case ColorRole::textSecondary:
        return Palette::textSecondary();
    case ColorRole::attention:
        return Palette::attention();
    case ColorRole::separator:
        return Palette::separator();
    case ColorRole::separatorStrong:
        return Palette::separatorStrong();
    case ColorRole::controlBackground:
        return Palette::controlBackground();
    case ColorRole::syntaxKeyword:
        return Palette::syntaxKeyword();
    case ColorRole::syntaxString:
        return Palette::syntaxString();
    case ColorRole::syntaxNumber:
        return Palette::syntaxNumber();
    case ColorRole::syntaxFunction:
        return Palette::syntaxFunction();
    case ColorRole::syntaxType:
        return Palette::syntaxType();
    }
    return Palette::textPrimary();
}

QFont::Weight qtWeight(FontWeight weight)
{
    switch (weight) {
    case FontWeight::regular:
        break;
    case FontWeight::medium:
        return QFont::Medium;
    case FontWeight::semibold:
        return QFont::DemiBold;
    case FontWeight::bold:
        return QFont::Bold;
    }
    // Reached for the regular weight and for a value outside the enumeration.
    return QFont::Normal;
}

} // namespace

QColor documentColor(ColorRole role, Appearance appearance)
{
    return paletteColor(role).resolve(appearance);
}

QFont documentFont(const documents::TextFont& font)
{
    QFont result = font.monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QGuiApplication::font();
    result.setPixelSize(font.pointSize);
    result.setWeight(qtWeight(font.weight));
    result.setItalic(font.italic);
    return result;
}

} // namespace velk
