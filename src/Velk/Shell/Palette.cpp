/*
 * Supplies the colours of the interface as pairs of hex texts, one for dark and one for light.
 * Each accessor keeps its pair in a local static, built on the first call, so the returned
 * reference stays valid while the program runs. No QColor is kept: resolve() parses the text for
 * the appearance it is given, so a switch of appearance leaves nothing stale here.
 */
#include "Palette.h"

#include "HexColor.h"

using namespace Qt::StringLiterals;

namespace velk {

// Dark comes first, and a swapped pair would compile without a warning. The texts are not checked:
// a mistyped one shows up as a wrong colour, not as an error.
DynamicColor::DynamicColor(QString dark, QString light)
    : m_dark(std::move(dark))
    , m_light(std::move(light))
{
}

QColor DynamicColor::resolve(Appearance appearance) const
{
    return dynamicHex(appearance, m_dark, m_light);
}

const DynamicColor& Palette::canvas()
{
    static const DynamicColor colour(u"010502"_s, u"F7F7F4"_s);
    return colour;
}

const DynamicColor& Palette::cardBackground()
{
    static const DynamicColor colour(u"040C07"_s, u"FFFFFF"_s);
    return colour;
}

// LiquidGlassModifier::paint() fills its glass with this colour, made partly transparent.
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

// Stands out more than separator() in both appearances: lighter on dark, darker on light.
const DynamicColor& Palette::separatorStrong()
{
    static const DynamicColor colour(u"2F5A3C"_s, u"CFCFC9"_s);
    return colour;
}

// The light value equals that of canvas(), so the two differ only in the dark appearance.
const DynamicColor& Palette::chromeBackground()
{
    static const DynamicColor colour(u"020805"_s, u"F7F7F4"_s);
    return colour;
}

const DynamicColor& Palette::chromeBackgroundAlt()
{
    static const DynamicColor colour(u"08160E"_s, u"F2F2EE"_s);
    return colour;
}

// The light value is the deeper shade of the pair, as it has to stand out on a pale background;
// the same holds for the status colours below.
const DynamicColor& Palette::accent()
{
    static const DynamicColor colour(u"6366F1"_s, u"4F46E5"_s);
    return colour;
}

const DynamicColor& Palette::attention()
{
    static const DynamicColor colour(u"F59E0B"_s, u"B45309"_s);
    return colour;
}

const DynamicColor& Palette::positive()
{
    static const DynamicColor colour(u"10B981"_s, u"047857"_s);
    return colour;
}

const DynamicColor& Palette::negative()
{
    static const DynamicColor colour(u"F43F5E"_s, u"BE123C"_s);
    return colour;
}

// Near white on dark and near black on light. LiquidGlassModifier::paint() also lays it thinly
// over the glass for hover and press, so a change here shifts those highlights too.
const DynamicColor& Palette::textPrimary()
{
    static const DynamicColor colour(u"EDEBE8"_s, u"1A1A1F"_s);
    return colour;
}

const DynamicColor& Palette::textSecondary()
{
    static const DynamicColor colour(u"8A8A82"_s, u"6E6E68"_s);
    return colour;
}

const DynamicColor& Palette::tintSlate()
{
    static const DynamicColor colour(u"94A3B8"_s, u"475569"_s);
    return colour;
}

const DynamicColor& Palette::tintAqua()
{
    static const DynamicColor colour(u"22D3EE"_s, u"0EA5B7"_s);
    return colour;
}

const DynamicColor& Palette::tintMint()
{
    static const DynamicColor colour(u"34D399"_s, u"059669"_s);
    return colour;
}

const DynamicColor& Palette::tintCitrus()
{
    static const DynamicColor colour(u"FACC15"_s, u"CA8A04"_s);
    return colour;
}

const DynamicColor& Palette::tintAmber()
{
    static const DynamicColor colour(u"FBBF24"_s, u"B45309"_s);
    return colour;
}

// Shares its dark value with tintRose(); the two can be told apart only in the light appearance.
const DynamicColor& Palette::tintCoral()
{
    static const DynamicColor colour(u"FB7185"_s, u"DC2626"_s);
    return colour;
}

const DynamicColor& Palette::tintRose()
{
    static const DynamicColor colour(u"FB7185"_s, u"BE123C"_s);
    return colour;
}

const DynamicColor& Palette::tintLilac()
{
    static const DynamicColor colour(u"A78BFA"_s, u"7C3AED"_s);
    return colour;
}

const DynamicColor& Palette::syntaxKeyword()
{
    static const DynamicColor colour(u"D98C33"_s, u"B45309"_s);
    return colour;
}

const DynamicColor& Palette::syntaxString()
{
    static const DynamicColor colour(u"80B366"_s, u"047857"_s);
    return colour;
}

const DynamicColor& Palette::syntaxNumber()
{
    static const DynamicColor colour(u"8CB3D9"_s, u"1D4ED8"_s);
    return colour;
}

// In the light appearance this is the same colour as accent().
const DynamicColor& Palette::syntaxFunction()
{
    static const DynamicColor colour(u"A6BFF2"_s, u"4F46E5"_s);
    return colour;
}

const DynamicColor& Palette::syntaxType()
{
    static const DynamicColor colour(u"B3A6E6"_s, u"7C3AED"_s);
    return colour;
}

// Multiplies the alpha the colour already has instead of replacing it: 0.5 with opacity 0.24 gives
// 0.12, and an opaque colour gets exactly `opacity`. The colour is taken by value, so the caller's
// copy stays as it was.
QColor withOpacity(QColor colour, qreal opacity)
{
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

} // namespace velk
