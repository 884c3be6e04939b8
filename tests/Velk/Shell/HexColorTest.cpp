/*
 * Checks how colour text is read into a QColor and how a pair of such texts is chosen by
 * appearance. The table covers the accepted lengths as well as malformed input, which yields a
 * defined colour instead of an error.
 */
#include <Velk/Shell/HexColor.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using velk::Appearance;
using velk::colorFromHex;

namespace {

struct Rgba {
    int red;
    int green;
    int blue;
    int alpha;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Rgba.
void PrintTo(const Rgba& c, std::ostream* os)
{
    *os << "rgba(" << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha << ")";
}

Rgba rgba(const QColor& colour)
{
    return {colour.red(), colour.green(), colour.blue(), colour.alpha()};
}

} // namespace

TEST(HexColor, ReadsTheFormChosenByLength)
{
    struct Case {
        QString text;
        Rgba expected;
    };
    const Rgba white{255, 255, 255, 255};
    // Characters that are not alphanumeric are stripped at the ends only, then the length decides:
    // 3 doubles each digit, 6 is opaque, 8 puts alpha first, and other lengths give white.
    // FF-AA-00 keeps its hyphens and so counts 8; reading stops at the first hyphen with 0xFF,
    // which is blue 255 with alpha 0.
    const Case cases[] = {
        {u"#FFAA00"_s, {255, 170, 0, 255}},
        {u"FFAA00"_s, {255, 170, 0, 255}},
        {u"ffaa00"_s, {255, 170, 0, 255}},
        {u"FA0"_s, {255, 170, 0, 255}},
        {u"80FF0000"_s, {255, 0, 0, 128}},
        {u"  #abc \n"_s, {170, 187, 204, 255}},
        {u""_s, white},
        {u"#"_s, white},
        {u"FFAA0"_s, white},
        {u"FFAA000"_s, white},
        {u"GGGGGG"_s, {0, 0, 0, 255}},
        {u"0x12AB"_s, {0, 0x12, 0xAB, 255}},
        {u"FF-AA-00"_s, {0, 0, 255, 0}},
        {u"(0A1810)"_s, {0x0A, 0x18, 0x10, 255}},
        // A letter with a combining mark is one character, and marks count as alphanumeric.
        {u"ABe\u0301"_s, {0xAA, 0xBB, 0xEE, 255}},
        {u"\U0001F600FA0\U0001F600"_s, {255, 170, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QColor colour = colorFromHex(c.text);
        // An invalid QColor also reads as opaque black, so without this check the GGGGGG row could
        // not tell the two apart.
        EXPECT_EQ(colour.spec(), QColor::Rgb);
        EXPECT_EQ(rgba(colour), c.expected);
    }
}

TEST(HexColor, DynamicHexPicksByAppearance)
{
    EXPECT_EQ(rgba(velk::dynamicHex(Appearance::dark, u"EDEBE8", u"1A1A1F")), (Rgba{0xED, 0xEB, 0xE8, 255}));
    EXPECT_EQ(rgba(velk::dynamicHex(Appearance::light, u"EDEBE8", u"1A1A1F")), (Rgba{0x1A, 0x1A, 0x1F, 255}));
}
