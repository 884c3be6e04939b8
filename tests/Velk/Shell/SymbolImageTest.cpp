/*
 * Checks that a known symbol is drawn at the asked size and scale in one flat colour, and that an
 * unknown name gives an empty path and a null image.
 */
#include <Velk/Shell/SymbolImage.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using velk::SymbolImage;

TEST(SymbolImage, DrawsEveryBundledSymbolInTheGivenColourOnly)
{
    const QColor colour(0x12, 0x9A, 0xF0);
    for (const QString& name : {u"arrow.triangle.branch"_s, u"arrow.triangle.pull"_s, u"agent-claude"_s,
                                u"agent-codex"_s, u"agent-opencode"_s, u"agent-cursor"_s, u"bell.fill"_s,
                                u"bell.slash"_s, u"xmark"_s, u"arrow.up.circle.fill"_s, u"link"_s,
                                u"smallcircle.filled.circle"_s}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_FALSE(SymbolImage::resourcePath(name).isEmpty());
        // The size is in logical pixels: 10 x 10 at a scale of 2.0 makes 20 x 20 device pixels.
        const QImage image = SymbolImage::render(name, QSize(10, 10), colour, 2.0);
        ASSERT_EQ(image.size(), QSize(20, 20));
        EXPECT_EQ(image.devicePixelRatio(), 2.0);
        int covered = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Partly covered edge pixels can carry a rounded colour, so only nearly opaque
                // ones are compared.
                if (pixel.alpha() < 250)
                    continue;
                ++covered;
                EXPECT_EQ(pixel.rgb(), colour.rgb());
            }
        }
        // Without this a blank image would pass, as the loop would have compared nothing.
        EXPECT_GT(covered, 10);
    }
}

TEST(SymbolImage, UnknownSymbolGivesNoImage)
{
    EXPECT_TRUE(SymbolImage::resourcePath(u"no.such.symbol"_s).isEmpty());
    EXPECT_TRUE(SymbolImage::render(u"no.such.symbol"_s, QSize(10, 10), Qt::black).isNull());
    EXPECT_TRUE(SymbolImage::render(u"../../etc/passwd"_s, QSize(10, 10), Qt::black).isNull());
}
