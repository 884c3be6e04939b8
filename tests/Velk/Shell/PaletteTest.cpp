#include <Velk/Shell/Palette.h>

#include <QPalette>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using velk::Appearance;
using velk::DynamicColor;
using velk::Palette;

TEST(Palette, ResolvesEachColourByAppearance)
{
    struct Case {
        const char* name;
        const DynamicColor& colour;
        QRgb dark;
        QRgb light;
    };
    const Case cases[] = {
        {"controlBackground", Palette::controlBackground(), 0xFF0A1810, 0xFFEFEFEC},
        {"separator", Palette::separator(), 0xFF1E3826, 0xFFE2E2DD},
        {"textPrimary", Palette::textPrimary(), 0xFFEDEBE8, 0xFF1A1A1F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.colour.resolve(Appearance::dark).rgba(), c.dark);
        EXPECT_EQ(c.colour.resolve(Appearance::light).rgba(), c.light);
    }
    // One object serves every appearance and every caller.
    EXPECT_EQ(&Palette::textPrimary(), &Palette::textPrimary());
}

TEST(Palette, AppearanceFollowsTheWindowColour)
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x22));
    EXPECT_EQ(velk::appearanceOf(palette), Appearance::dark);
    palette.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEC));
    EXPECT_EQ(velk::appearanceOf(palette), Appearance::light);
}
