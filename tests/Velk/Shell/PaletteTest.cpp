/*
 * Checks the colours of the shell's palette in the dark and the light look, and how a look is read
 * from a QPalette. The first test walks a table that pairs each accessor's colour with its two
 * expected values and resolves it once for each appearance. The second gives appearanceOf one dark
 * and one light window colour.
 */
#include <Velk/Shell/Palette.h>

#include <QPalette>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using velk::Appearance;
using velk::DynamicColor;
using velk::Palette;

TEST(Palette, ResolvesEachOfTheTwentySixColoursByAppearance)
{
    struct Case {
        const char* name;
        // Bound to what the accessor returns and not copied, so resolve runs on the palette's own
        // object.
        const DynamicColor& colour;
        // Written as 0xAARRGGBB: the dark canvas, 0xFF010502, is red 1, green 5, blue 2 at full
        // alpha.
        QRgb dark;
        QRgb light;
    };
    const Case cases[] = {
        {"canvas", Palette::canvas(), 0xFF010502, 0xFFF7F7F4},
        {"cardBackground", Palette::cardBackground(), 0xFF040C07, 0xFFFFFFFF},
        {"controlBackground", Palette::controlBackground(), 0xFF0A1810, 0xFFEFEFEC},
        {"separator", Palette::separator(), 0xFF1E3826, 0xFFE2E2DD},
        {"separatorStrong", Palette::separatorStrong(), 0xFF2F5A3C, 0xFFCFCFC9},
        {"chromeBackground", Palette::chromeBackground(), 0xFF020805, 0xFFF7F7F4},
        {"chromeBackgroundAlt", Palette::chromeBackgroundAlt(), 0xFF08160E, 0xFFF2F2EE},
        {"accent", Palette::accent(), 0xFF6366F1, 0xFF4F46E5},
        {"attention", Palette::attention(), 0xFFF59E0B, 0xFFB45309},
        {"positive", Palette::positive(), 0xFF10B981, 0xFF047857},
        {"negative", Palette::negative(), 0xFFF43F5E, 0xFFBE123C},
        {"textPrimary", Palette::textPrimary(), 0xFFEDEBE8, 0xFF1A1A1F},
        {"textSecondary", Palette::textSecondary(), 0xFF8A8A82, 0xFF6E6E68},
        {"tintSlate", Palette::tintSlate(), 0xFF94A3B8, 0xFF475569},
        {"tintAqua", Palette::tintAqua(), 0xFF22D3EE, 0xFF0EA5B7},
        {"tintMint", Palette::tintMint(), 0xFF34D399, 0xFF059669},
        {"tintCitrus", Palette::tintCitrus(), 0xFFFACC15, 0xFFCA8A04},
        {"tintAmber", Palette::tintAmber(), 0xFFFBBF24, 0xFFB45309},
        {"tintCoral", Palette::tintCoral(), 0xFFFB7185, 0xFFDC2626},
        {"tintRose", Palette::tintRose(), 0xFFFB7185, 0xFFBE123C},
        {"tintLilac", Palette::tintLilac(), 0xFFA78BFA, 0xFF7C3AED},
        {"syntaxKeyword", Palette::syntaxKeyword(), 0xFFD98C33, 0xFFB45309},
        {"syntaxString", Palette::syntaxString(), 0xFF80B366, 0xFF047857},
        {"syntaxNumber", Palette::syntaxNumber(), 0xFF8CB3D9, 0xFF1D4ED8},
        {"syntaxFunction", Palette::syntaxFunction(), 0xFFA6BFF2, 0xFF4F46E5},
        {"syntaxType", Palette::syntaxType(), 0xFFB3A6E6, 0xFF7C3AED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // rgba() carries the colour's own alpha where rgb() would report it as opaque, so a
        // translucent colour fails here.
        EXPECT_EQ(c.colour.resolve(Appearance::dark).rgba(), c.dark);
        EXPECT_EQ(c.colour.resolve(Appearance::light).rgba(), c.light);
    }
    // One object serves every appearance and every caller.
    EXPECT_EQ(&Palette::textPrimary(), &Palette::textPrimary());
}

TEST(Palette, AppearanceFollowsTheWindowColour)
{
    // One colour is near black and the other near white. The test fixes the answer at both ends
    // and leaves open where between them it changes.
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x22));
    EXPECT_EQ(velk::appearanceOf(palette), Appearance::dark);
    palette.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEC));
    EXPECT_EQ(velk::appearanceOf(palette), Appearance::light);
}
