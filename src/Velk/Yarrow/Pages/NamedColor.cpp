/*
 * Turns a colour's name into a DynamicColor that holds two hex values. The seven standard colours
 * are static, built together on the first call and shared by later ones.
 */
#include "NamedColor.h"

using namespace Qt::StringLiterals;

namespace velk {

const DynamicColor& namedColor(NamedColor colour)
{
    static const DynamicColor green(u"30D158"_s, u"248A3D"_s);
    static const DynamicColor orange(u"FF9F0A"_s, u"C93400"_s);
    static const DynamicColor red(u"FF453A"_s, u"D70015"_s);
    static const DynamicColor purple(u"BF5AF2"_s, u"8944AB"_s);
    static const DynamicColor blue(u"0A84FF"_s, u"0071E3"_s);
    static const DynamicColor indigo(u"5E5CE6"_s, u"3634A3"_s);
    static const DynamicColor pink(u"FF375F"_s, u"D30F45"_s);
    switch (colour) {
    case NamedColor::green:
        return green;
    case NamedColor::orange:
        return orange;
    case NamedColor::red:
        return red;
    case NamedColor::purple:
        return purple;
    case NamedColor::blue:
        return blue;
    case NamedColor::indigo:
        return indigo;
    case NamedColor::pink:
        return pink;
    // Has no static of its own: it leaves the switch and takes the palette's role, as would a
    // value outside the enumeration.
    case NamedColor::secondary:
        break;
    }
    return Palette::textSecondary();
}

} // namespace velk
