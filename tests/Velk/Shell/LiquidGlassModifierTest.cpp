/*
 * Checks glass both as a painted surface and as a hit area. Painting tests fill a small image with
 * a backdrop, paint the glass over it and compare single pixels or whole images; hit tests ask
 * whether a point lies inside the shape. Both use the same bounds, so coordinates can be compared
 * between them. The last test judges nothing about looks: it writes sample images for a person to
 * view, and only on request.
 */
#include <Velk/Shell/GlassPillBackgroundModifier.h>
#include <Velk/Shell/LiquidGlassModifier.h>
#include <Velk/Shell/Palette.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using velk::Appearance;
using velk::GlassInteraction;
using velk::GlassShape;
using velk::LiquidGlassModifier;

namespace {

// The numbers in the tests depend on this size: the centre is (60, 20), a capsule's end caps have
// radius 20, and the bottom pixel row is 39.
const QRectF bounds(0, 0, 120, 40);

QImage painted(const LiquidGlassModifier& glass, QColor backdrop, Appearance appearance,
               GlassInteraction interaction = GlassInteraction::none)
{
    QImage image(bounds.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(backdrop);
    QPainter painter(&image);
    glass.paint(painter, bounds, appearance, interaction);
    return image;
}

} // namespace

TEST(LiquidGlassModifier, InactiveGlassDrawsNothingAndKeepsThePlainHitArea)
{
    // Tint, shape and the pressed state below would all show if the glass were active, so an
    // unchanged image proves that active overrides each of them.
    const LiquidGlassModifier glass{.active = false, .interactive = true, .shape = GlassShape::circle(),
                                    .tint = QColor(Qt::red)};
    // Images are compared whole, so this one needs the same size and format as the one painted()
    // makes.
    QImage untouched(bounds.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    untouched.fill(Qt::darkCyan);
    EXPECT_EQ(painted(glass, Qt::darkCyan, Appearance::dark, GlassInteraction::pressed), untouched);
    // This point and the next lie far outside a circle around (60, 20), so they are hit only
    // because inactive glass ignores its shape and uses the full rectangle.
    EXPECT_TRUE(glass.contains(bounds, QPointF(1, 1)));
    EXPECT_TRUE(glass.contains(bounds, QPointF(119, 39)));
}

TEST(LiquidGlassModifier, ShapesDecideWherePressesLand)
{
    struct Case {
        const char* name;
        GlassShape shape;
        QPointF point;
        bool inside;
    };
    // A point is inside a rounded corner when it is within the radius of that corner's centre. For
    // radius 10, (0.5, 0.5) is about 13.4 from (10, 10) and falls outside. For the capsule, (2, 2)
    // is about 25.5 from (20, 20) and misses the radius of 20, while (3, 20) is 17 away and hits.
    // The circle reaches 20 from (60, 20), so (30, 20) is beside it.
    const Case cases[] = {
        {"plain rect corner", GlassShape::rect(0), {0.5, 0.5}, true},
        {"rounded rect corner", GlassShape::rect(10), {0.5, 0.5}, false},
        {"rounded rect edge", GlassShape::rect(10), {60, 0.5}, true},
        {"capsule corner", GlassShape::capsule(), {2, 2}, false},
        {"capsule end cap", GlassShape::capsule(), {3, 20}, true},
        {"capsule middle", GlassShape::capsule(), {60, 39}, true},
        {"circle centre", GlassShape::circle(), {60, 20}, true},
        {"circle beside", GlassShape::circle(), {30, 20}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LiquidGlassModifier glass{.active = true, .interactive = false, .shape = c.shape, .tint = {}};
        EXPECT_EQ(glass.contains(bounds, c.point), c.inside);
    }
}

TEST(LiquidGlassModifier, GlassPillIsAnInteractiveUntintedCapsule)
{
    const LiquidGlassModifier pill = velk::glassPillBackgroundModifier();
    EXPECT_TRUE(pill.active);
    EXPECT_TRUE(pill.interactive);
    EXPECT_EQ(pill.shape.kind, GlassShape::Kind::capsule);
    EXPECT_FALSE(pill.tint.has_value());
}

TEST(LiquidGlassModifier, FillIsTranslucentWithAOnePixelBorder)
{
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        const LiquidGlassModifier glass{.active = true, .interactive = true, .shape = GlassShape::rect(0), .tint = {}};
        // The same glass is painted over two opposite backdrops: an opaque fill would give equal
        // pixels on both, a translucent one cannot.
        const QImage overBlack = painted(glass, Qt::black, appearance);
        const QImage overWhite = painted(glass, Qt::white, appearance);
        // The backdrop shows through the middle...
        const QPoint middle(60, 30);
        EXPECT_NE(overBlack.pixel(middle), overWhite.pixel(middle));
        // ...and the border is one pixel: below the sheen, the pixel next to it is fill again.
        const QColor separator = velk::Palette::separator().resolve(appearance);
        // Lightness runs from 0 to 255, and the border only has to come within 40 of the separator
        // colour rather than match it exactly.
        EXPECT_LE(std::abs(QColor(overBlack.pixel(60, 39)).lightness() - separator.lightness()), 40);
        EXPECT_NE(overBlack.pixel(60, 39), overBlack.pixel(60, 38));
        // Rows 38 and 36 being equal shows that the fill is flat here, so the difference between
        // 39 and 38 comes from the border and not from a gradient.
        EXPECT_EQ(overBlack.pixel(60, 38), overBlack.pixel(60, 36));
        // Pressing interactive glass shows.
        EXPECT_NE(painted(glass, Qt::black, appearance, GlassInteraction::pressed).pixel(middle), overBlack.pixel(middle));
    }
}

TEST(LiquidGlassModifier, RendersSamplesToLookAt)
{
    const QString folder = qEnvironmentVariable("VELK_SCREENSHOT_DIR");
    // Without the variable the test is reported as skipped, and the macro returns from it, so no
    // file is written.
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELK_SCREENSHOT_DIR to render the samples";
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        QImage image(360, 150, QImage::Format_ARGB32_Premultiplied);
        image.fill(velk::Palette::chromeBackground().resolve(appearance));
        QPainter painter(&image);
        // Something behind the glass, to see the translucency.
        painter.fillRect(QRectF(0, 60, 360, 30), velk::Palette::accent().resolve(appearance));
        // The pills end at y 48, above the accent strip that starts at 60. The card and the circle
        // below overlap the strip, so those two show the translucency.
        velk::glassPillBackgroundModifier().paint(painter, QRectF(16, 16, 150, 32), appearance);
        velk::glassPillBackgroundModifier().paint(painter, QRectF(190, 16, 150, 32), appearance,
                                                  GlassInteraction::hovered);
        LiquidGlassModifier card{.active = true, .interactive = false, .shape = GlassShape::rect(12), .tint = {}};
        card.paint(painter, QRectF(16, 64, 200, 70), appearance);
        LiquidGlassModifier tinted{.active = true, .interactive = true, .shape = GlassShape::circle(),
                                   .tint = velk::Palette::tintMint().resolve(appearance)};
        tinted.paint(painter, QRectF(240, 70, 56, 56), appearance);
        painter.setPen(velk::Palette::textPrimary().resolve(appearance));
        painter.drawText(QRectF(16, 16, 150, 32), Qt::AlignCenter, u"Glass pill"_s);
        painter.drawText(QRectF(190, 16, 150, 32), Qt::AlignCenter, u"Hovered"_s);
        painter.drawText(QRectF(16, 64, 200, 70), Qt::AlignCenter, u"Card, radius 12"_s);
        // Painting is ended before the image is saved, so the file holds everything drawn.
        painter.end();
        const QString name = appearance == Appearance::dark ? u"glass-dark.png"_s : u"glass-light.png"_s;
        // QImage does not create folders, so the one named by the variable must already exist.
        EXPECT_TRUE(image.save(QDir(folder).filePath(name)));
    }
}
