/*
 * Replaces the base style's geometry and painting of scroll bars and passes other controls on to
 * it. thumbSpan() turns the bar's values into a start and a length, subControlRect() derives the
 * slider and both page areas from that pair, and drawing asks subControlRect() for the slider. The
 * painted thumb and the one that takes the mouse therefore come from the same numbers.
 */
#include "GlassScrollBarStyle.h"

#include "Appearance.h"
#include "Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>

#include <algorithm>

namespace velk {

namespace {

// Trimmed from each side only when painting, so a bar 10 thick shows a thumb 6 thick while the
// slider's rectangle keeps the full 10.
constexpr qreal thumbInset = 2;
constexpr qreal restingOpacity = 0.28;
constexpr qreal hoveredOpacity = 0.45;
constexpr qreal pressedOpacity = 0.6;

// The thumb's span along the bar: its start and length in the bar's own coordinates.
std::pair<int, int> thumbSpan(const QStyleOptionSlider& bar)
{
    const bool horizontal = bar.orientation == Qt::Horizontal;
    const int length = horizontal ? bar.rect.width() : bar.rect.height();
    const int range = bar.maximum - bar.minimum;
    // With nothing to scroll the thumb spans the bar, which leaves both page areas empty.
    if (range <= 0)
        return {0, length};
    const qint64 page = std::max(bar.pageStep, 1);
    // The thumb's share of the bar is the page's share of the whole: length 200, range 300 and
    // page 100 give 200 * 100 / 400 = 50. A range of 3900 would give 5, which is raised to 28. The
    // lower bound is capped at the length because std::clamp needs it not to exceed the upper one,
    // and the product is 64-bit so that large values do not overflow.
    const int thumb = std::clamp(int(qint64(length) * page / (range + page)), std::min(GlassScrollBarStyle::minimumThumb, length), length);
    // The thumb travels over length - thumb pixels: in the first example, position 150 of 0 to 300
    // puts its start at 75.
    const int start = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition, length - thumb,
                                                      bar.upsideDown);
    return {start, thumb};
}

QRect alongBar(const QStyleOptionSlider& bar, int start, int length)
{
    if (bar.orientation == Qt::Horizontal)
        return {bar.rect.left() + start, bar.rect.top(), length, bar.rect.height()};
    return {bar.rect.left(), bar.rect.top() + start, bar.rect.width(), length};
}

} // namespace

GlassScrollBarStyle::GlassScrollBarStyle(QStyle* base)
    : QProxyStyle(base)
{
}

int GlassScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return extent;
    case PM_ScrollBarSliderMin:
        return minimumThumb;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect GlassScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                          SubControl subControl, const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    const auto [start, thumb] = thumbSpan(*bar);
    const int length = bar->orientation == Qt::Horizontal ? bar->rect.width() : bar->rect.height();
    switch (subControl) {
    case SC_ScrollBarSlider:
        return alongBar(*bar, start, thumb);
    case SC_ScrollBarSubPage:
        return alongBar(*bar, 0, start);
    case SC_ScrollBarAddPage:
        // The rest of the bar after the thumb: length 200, start 75 and thumb 50 leave 75, from
        // 125 on.
        return alongBar(*bar, start + thumb, length - start - thumb);
    case SC_ScrollBarGroove:
        return bar->rect;
    default:
        // No arrow buttons, and no first or last buttons.
        return {};
    }
}

void GlassScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                             QPainter* painter, const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    if (bar->maximum <= bar->minimum)
        return;
    // A press on a page area also sets State_Sunken, so the active part must be the slider too.
    const bool pressed = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_Sunken);
    const bool hovered = (bar->state & State_MouseOver) != 0;
    const qreal opacity = pressed ? pressedOpacity : hovered ? hoveredOpacity : restingOpacity;
    const QRectF thumb = QRectF(subControlRect(control, option, SC_ScrollBarSlider, widget))
                             .adjusted(thumbInset, thumbInset, -thumbInset, -thumbInset);
    // Half the shorter side rounds the ends fully in either orientation.
    const qreal radius = std::min(thumb.width(), thumb.height()) / 2;
    QPainterPath shape;
    shape.addRoundedRect(thumb, radius, radius);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(shape, withOpacity(Palette::textPrimary().resolve(appearanceOf(bar->palette)), opacity));
    painter->restore();
}

} // namespace velk
