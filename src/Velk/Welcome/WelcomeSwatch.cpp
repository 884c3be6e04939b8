/*
 * Draws one round choice of tab colour, or of no colour, and reports its state to screen readers.
 * The owner sets the selection through setSelected; a click does not change it here. The tint is
 * fixed at construction, while the colours are resolved at every paint.
 */
#include "WelcomeSwatch.h"

#include "WelcomeStyle.h"

#include <Velk/Shell/FocusRing.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>
#include <Velk/Tabs/SessionStatusStyle.h>

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace velk {

WelcomeSwatch::WelcomeSwatch(std::optional<sync::TabTint> tint, QWidget* parent)
    : QAbstractButton(parent)
    , m_tint(tint)
{
    // First: a name or help text set below has screen readers read the widget already.
    AccessibleChoice::install();
    setFixedSize(36, 36);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tint ? sync::displayName(*tint) : u"None"_s);
    setAccessibleName(tint ? sync::displayName(*tint) : u"No colour"_s);
}

void WelcomeSwatch::setSelected(bool selected)
{
    // Setting the same state again must not have screen readers announce it twice.
    if (selected == m_selected)
        return;
    // Stored before the announcement, since isChosen answers from this field.
    m_selected = selected;
    AccessibleChoice::announce(*this);
    update();
}

bool WelcomeSwatch::hitButton(const QPoint& position) const
{
    const QPointF offset = QPointF(position) - QRectF(rect()).center();
    // Compares squares to avoid a root. The centre is (18, 18), so the corner (0, 0) gives 324 +
    // 324 = 648, above 324, and misses.
    return offset.x() * offset.x() + offset.y() * offset.y() <= 18.0 * 18.0;
}

void WelcomeSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    const QColor primary = Palette::textPrimary().resolve(appearance);
    const QPointF centre = QRectF(rect()).center();
    const QColor fill = m_tint ? tabTintColor(*m_tint).resolve(appearance) : Palette::controlBackground().resolve(appearance);
    painter.setBrush(fill);
    painter.setPen(m_tint ? Qt::NoPen : QPen(withOpacity(primary, 0.30), 1));
    painter.drawEllipse(centre, 12.5, 12.5);
    if (!m_tint) {
        const QImage slash = SymbolImage::render(u"line.diagonal"_s, {10, 10}, WelcomeStyle::dimmedText(appearance),
                                                 SymbolImage::targetPixelRatio(painter));
        painter.drawImage(QRectF(centre - QPointF(5, 5), QSizeF(10, 10)), slash);
    }
    if (m_selected) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withOpacity(primary, 0.80), 2));
        // The 2 px pen covers radii 15 to 17, leaving a gap of 2.5 px around the disc of radius
        // 12.5.
        painter.drawEllipse(centre, 16, 16);
    }
    if (hasFocus()) {
        QPainterPath ring;
        ring.addEllipse(centre, 17, 17);
        paintFocusRing(painter, ring, appearance);
    }
}

} // namespace velk
