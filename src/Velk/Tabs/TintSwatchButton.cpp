#include "TintSwatchButton.h"

#include "SessionStatusStyle.h"

#include <Velk/Shell/FocusRing.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr qreal dotSide = 20;
constexpr qreal ringWidth = 2;
constexpr qreal focusRingWidth = 1.5;
constexpr int slashSide = 12;

} // namespace

TintSwatchButton::TintSwatchButton(std::optional<sync::TabTint> tint, QWidget* parent)
    : QAbstractButton(parent)
    , m_tint(tint)
{
    // First: a name or help text set below has screen readers read the widget already.
    AccessibleChoice::install();
    setFixedSize(side, side);
    // Reached with Tab, picked with Space; a click leaves the keyboard in the name field.
    setFocusPolicy(Qt::TabFocus);
}

void TintSwatchButton::setRinged(bool ringed)
{
    if (ringed == m_ringed)
        return;
    m_ringed = ringed;
    AccessibleChoice::announce(*this);
    update();
}

void TintSwatchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    const QPointF centre = QRectF(rect()).center();
    const QColor fill = m_tint ? tabTintColor(*m_tint).resolve(appearance)
                               : withOpacity(Palette::textSecondary().resolve(appearance), 0.25);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(centre, dotSide / 2, dotSide / 2);
    if (m_ringed) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Palette::textPrimary().resolve(appearance), ringWidth));
        const qreal radius = (dotSide + ringWidth) / 2;
        painter.drawEllipse(centre, radius, radius);
    }
    if (hasFocus()) {
        // Outside the selection ring, so that both show on the selected colour.
        const qreal radius = (side - focusRingWidth) / 2;
        QPainterPath ring;
        ring.addEllipse(centre, radius, radius);
        paintFocusRing(painter, ring, appearance);
    }
    if (!m_tint) {
        const QRectF slash(centre - QPointF(slashSide / 2.0, slashSide / 2.0), QSizeF(slashSide, slashSide));
        painter.drawImage(slash, SymbolImage::render(u"circle.slash"_s, QSize(slashSide, slashSide),
                                                     Palette::textSecondary().resolve(appearance),
                                                     SymbolImage::targetPixelRatio(painter)));
    }
}

} // namespace velk
