#include <Velk/Shell/Palette.h>
#include <Velk/Shell/StockWidgetPalette.h>
#include <Velk/Shell/VelkStyle.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace velk;

namespace {

// How far the pixel of `image` most unlike `background` is from it, in grey levels (0 to 255).
int strongestEdge(const QImage& image, QColor background, int margin = 0)
{
    int strongest = 0;
    for (int y = margin; y < image.height() - margin; ++y)
        for (int x = margin; x < image.width() - margin; ++x)
            strongest = std::max(strongest, std::abs(qGray(image.pixel(x, y)) - qGray(background.rgb())));
    return strongest;
}

// WCAG's contrast ratio of two colours, 1 to 21.
double contrast(QColor first, QColor second)
{
    const auto luminance = [](QColor colour) {
        const auto linear = [](double channel) {
            return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The contrast of the pixel of `image` most unlike `background`.
double strongestContrast(const QImage& image, QColor background)
{
    double strongest = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, contrast(image.pixelColor(x, y), background));
    return strongest;
}

QImage drawn(QWidget& widget, QStyle& style, const QPalette& palette)
{
    widget.setStyle(&style);
    widget.setPalette(palette);
    widget.resize(widget.sizeHint().expandedTo(QSize(40, 20)));
    return widget.grab().toImage();
}

} // namespace

// An unchecked box, a radio button and an empty field have nothing but their outline to show
// where they are; a menu separator is one line, and a menu's edge is all that parts it from the
// window it opens over. Each must stand out from what it is drawn on.
TEST(VelkStyle, OutlinesAndSeparatorsStandOutInBothLooks)
{
    constexpr int visible = 24;
    VelkStyle style;
    for (Appearance appearance : {Appearance::dark, Appearance::light}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        const QPalette palette = stockWidgetPalette(appearance);
        const QColor window = palette.color(QPalette::Window);
        const QColor base = palette.color(QPalette::Base);

        QCheckBox box;
        QRadioButton radio;
        QLineEdit field;
        EXPECT_GE(strongestEdge(drawn(box, style, palette), window), visible) << "check box";
        EXPECT_GE(strongestEdge(drawn(radio, style, palette), window), visible) << "radio button";
        const QImage fieldImage = drawn(field, style, palette);
        EXPECT_GE(std::min(strongestEdge(fieldImage, window), strongestEdge(fieldImage, base)), visible) << "text field";

        // Only the separator's own band.
        QMenu menu;
        menu.addAction(u"Above"_s);
        QAction* separator = menu.addSeparator();
        menu.addAction(u"Below"_s);
        const QImage menuImage = drawn(menu, style, palette);
        const QImage band = menuImage.copy(menu.actionGeometry(separator));
        ASSERT_FALSE(band.isNull());
        // Left of where the separator line starts.
        const QColor menuBackground = band.pixelColor(1, band.height() / 2);
        EXPECT_GE(strongestEdge(band, menuBackground), visible) << "menu separator";
        // The menu's own edge, against the window it opens over.
        const QRgb edge = menuImage.pixel(0, menuImage.height() / 2);
        EXPECT_GE(std::abs(qGray(edge) - qGray(window.rgb())), visible) << "menu edge";
    }
}

// In the dark look an unchecked radio button's ring and a text field's border are all there is to
// see of them: each reaches 3:1 against the window, and the border against the field's own fill too.
TEST(VelkStyle, DarkOutlinesReachThreeToOneContrast)
{
    constexpr double wanted = 3.0;
    VelkStyle style;
    const QPalette palette = stockWidgetPalette(Appearance::dark);
    const QColor window = palette.color(QPalette::Window);
    QRadioButton radio;
    QLineEdit field;
    EXPECT_GE(strongestContrast(drawn(radio, style, palette), window), wanted) << "radio ring";
    const QImage fieldImage = drawn(field, style, palette);
    EXPECT_GE(strongestContrast(fieldImage, window), wanted) << "field border against the window";
    EXPECT_GE(strongestContrast(fieldImage, palette.color(QPalette::Base)), wanted) << "field border against its fill";
}
