#include "Palette.h"

#include "HexColor.h"

using namespace Qt::StringLiterals;

namespace velk {

DynamicColor::DynamicColor(QString dark, QString light)
    : m_dark(std::move(dark))
    , m_light(std::move(light))
{
}

QColor DynamicColor::resolve(Appearance appearance) const
{
    return dynamicHex(appearance, m_dark, m_light);
}

const DynamicColor& Palette::controlBackground()
{
    static const DynamicColor colour(u"0A1810"_s, u"EFEFEC"_s);
    return colour;
}

const DynamicColor& Palette::separator()
{
    static const DynamicColor colour(u"1E3826"_s, u"E2E2DD"_s);
    return colour;
}

const DynamicColor& Palette::textPrimary()
{
    static const DynamicColor colour(u"EDEBE8"_s, u"1A1A1F"_s);
    return colour;
}

QColor withOpacity(QColor colour, qreal opacity)
{
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

} // namespace velk
