/*
 * Paints a feature's row by hand and acts as a button over a capsule-shaped area. The constructor
 * turns the last activity into text once, so painting needs no clock and the date doesn't move on
 * while the row lives. rowGlass() supplies the capsule for both the hit test and the focus ring,
 * which keeps the two in step.
 */
#include "FeatureRow.h"

#include "PlanSpecsModel.h"

#include <Velk/Shell/Appearance.h>
#include <Velk/Shell/FocusRing.h>
#include <Velk/Shell/GlassShape.h>
#include <Velk/Shell/LiquidGlassModifier.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/ReturnPress.h>
#include <Velk/Shell/SymbolImage.h>
#include <Velk/Yarrow/Pages/PlanFeatureModel.h>
#include <Velk/Yarrow/TextStyle.h>

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace velk {

namespace {

constexpr int horizontalPadding = 14;
constexpr int verticalPadding = 10;
constexpr int spacing = 12;
constexpr int symbolBox = 18;
constexpr int symbolSide = 13;

LiquidGlassModifier rowGlass()
{
    return LiquidGlassModifier{.active = true, .interactive = true, .shape = GlassShape::capsule(), .tint = {}};
}

} // namespace

FeatureRow::FeatureRow(yarrow::YarrowFeatureSummary summary, QDateTime now, QWidget* parent)
    : QAbstractButton(parent)
    , m_summary(std::move(summary))
{
    setText(m_summary.name);
    setAccessibleName(m_summary.name);
    setCursor(Qt::ArrowCursor);
    // Reached with Tab, never taken by a click: a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    pressWithReturn(*this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_summary.lastEventAt)
        m_dateText = PlanSpecsModel::shortRelativeDate(*m_summary.lastEventAt, now);
}

QSize FeatureRow::sizeHint() const
{
    const int line = QFontMetrics(systemFont(13, QFont::Medium)).height();
    // A text line of up to 18 pixels leaves the symbol box in charge: 18 + 2 * 10 = 38 high. A
    // taller font makes the row grow.
    return QSize(200, std::max(line, symbolBox) + 2 * verticalPadding);
}

bool FeatureRow::hitButton(const QPoint& pos) const
{
    // The corners of the rectangle outside the capsule don't press the row.
    return rowGlass().contains(rect(), pos);
}

void FeatureRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    const QColor primary = Palette::textPrimary().resolve(appearance);
    if (hasFocus())
        paintFocusRing(painter, rowGlass().path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)), appearance);
    int x = horizontalPadding;
    const QImage symbol = SymbolImage::render(PlanFeatureModel::sfSymbolName(m_summary.icon),
        QSize(symbolSide, symbolSide), withOpacity(primary, 0.7), SymbolImage::targetPixelRatio(painter));
    // The symbol is centred in its box: with x at 14 it is drawn at 14 + (18 - 13) / 2 = 16, and
    // the name starts at 14 + 18 + 12 = 44.
    painter.drawImage(
        QRect(x + (symbolBox - symbolSide) / 2, (height() - symbolSide) / 2, symbolSide, symbolSide), symbol);
    x += symbolBox + spacing;

    int dateWidth = 0;
    if (!m_dateText.isEmpty()) {
        const QFont dateFont = systemFont(10);
        // Rounded up, so the date's rectangle is never a fraction narrower than its text.
        dateWidth = int(std::ceil(QFontMetricsF(dateFont).horizontalAdvance(m_dateText)));
        painter.setFont(dateFont);
        painter.setPen(Palette::textSecondary().resolve(appearance));
        painter.drawText(QRect(width() - horizontalPadding - dateWidth, 0, dateWidth, height()),
            Qt::AlignVCenter | Qt::AlignRight, m_dateText);
        dateWidth += spacing;
    }
    const QFont nameFont = systemFont(13, QFont::Medium);
    painter.setFont(nameFont);
    painter.setPen(withOpacity(primary, 0.82));
    // The date is measured first and the name gets what is left: in a row 200 wide with a date of
    // 30, 200 - 14 - 42 - 44 = 100. A row too narrow for both gives 0, not a negative width.
    const int nameWidth = std::max(0, width() - horizontalPadding - dateWidth - x);
    painter.drawText(QRect(x, 0, nameWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetrics(nameFont).elidedText(m_summary.name, Qt::ElideRight, nameWidth));
}

} // namespace velk
