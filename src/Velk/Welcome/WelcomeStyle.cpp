/*
 * Gives the welcome widgets their shared colours and font and paints the background of their
 * cards. Colours are resolved for the appearance passed in and nothing is kept between calls, so a
 * widget that asks at each paint follows a change of appearance or tint. The accent builds on the
 * theme colour, while the card painter is handed its tint and knows nothing of the window.
 */
#include "WelcomeStyle.h"

#include <Velk/Shell/Palette.h>
#include <Velk/Tabs/SessionStatusStyle.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velk::WelcomeStyle {

QColor dimmedText(Appearance appearance)
{
    return withOpacity(Palette::textPrimary().resolve(appearance), 0.78);
}

std::optional<QColor> themeColor(const WindowSessionModel& window, Appearance appearance)
{
    if (const std::optional<sync::TabTint> tint = window.themeTint())
        return tabTintColor(*tint).resolve(appearance);
    return std::nullopt;
}

QColor accent(const WindowSessionModel& window, Appearance appearance)
{
    return themeColor(window, appearance).value_or(Palette::attention().resolve(appearance));
}

QFont font(int pixelSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

void paintCardChrome(QPainter& painter, const QRectF& bounds, std::optional<QColor> tint, bool emphasized,
                     qreal cornerRadius, Appearance appearance)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1 px border is centred on the path, so half a pixel of inset keeps it whole inside the
    // bounds.
    const QRectF inner = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    // At most half the shorter side: a card 30 px high has an inner height of 29 and a radius up
    // to 14.5, so a large radius gives a pill.
    const qreal radius = std::min({cornerRadius, inner.width() / 2, inner.height() / 2});
    QPainterPath shape;
    shape.addRoundedRect(inner, radius, radius);
    QColor fill;
    QColor border;
    if (tint) {
        fill = withOpacity(*tint, emphasized ? 0.22 : 0.14);
        border = withOpacity(*tint, emphasized ? 0.60 : 0.30);
    } else {
        fill = Palette::controlBackground().resolve(appearance);
        border = (emphasized ? Palette::separatorStrong() : Palette::separator()).resolve(appearance);
    }
    painter.fillPath(shape, fill);
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);
    painter.restore();
}

} // namespace velk::WelcomeStyle
