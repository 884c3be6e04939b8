/*
 * Draws a pill-shaped button by hand and hands its clicks to the presenter, which does the
 * copying. The presenter also owns the state: when that changes, its signal leads to refresh(),
 * which takes over the new label and resizes the button. Painting then reads symbol and colour
 * straight from the presenter, so the button holds no copied flag of its own.
 */
#include "CopyPathsButton.h"

#include "PlanFeaturePresenter.h"

#include <Velk/Shell/GlassPillBackgroundModifier.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>
#include <Velk/Yarrow/TextStyle.h>

#include <QPainter>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int pillHeight = 22;
constexpr int horizontalPadding = 10;
constexpr int spacing = 6;
constexpr int symbolSide = 11;

// Measuring and painting must share this font, or the label would no longer fit the computed
// width.
QFont labelFont()
{
    return systemFont(11, QFont::Medium);
}

} // namespace

CopyPathsButton::CopyPathsButton(PlanFeaturePresenter& presenter, QWidget* parent)
    : QAbstractButton(parent)
    , m_presenter(presenter)
{
    setCursor(Qt::ArrowCursor);
    // Makes Qt repaint when the pointer enters or leaves, which the hover look in paintEvent()
    // needs.
    setAttribute(Qt::WA_Hover);
    setToolTip(u"Copy all paths this feature owns, grouped by repo \u2014 paste into a code agent."_s);
    connect(this, &QAbstractButton::clicked, &m_presenter, &PlanFeaturePresenter::copySources);
    connect(&m_presenter, &PlanFeaturePresenter::copiedSourcesChanged, this, &CopyPathsButton::refresh);
    refresh();
}

QSize CopyPathsButton::sizeHint() const
{
    // The fixed parts take 2 * 10 + 11 + 6 = 37, so a label 40 wide makes the button 77 wide.
    return {2 * horizontalPadding + symbolSide + spacing + QFontMetrics(labelFont()).horizontalAdvance(text()), pillHeight};
}

void CopyPathsButton::refresh()
{
    // The text is set first because sizeHint() measures text().
    setText(m_presenter.copyButtonText());
    setAccessibleName(text());
    setFixedSize(sizeHint());
    update();
}

bool CopyPathsButton::hitButton(const QPoint& position) const
{
    // The pill's own shape decides what counts as a hit, not the widget's whole rectangle.
    return glassPillBackgroundModifier().contains(QRectF(rect()), position);
}

void CopyPathsButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    // Pressed is tested first, as the pointer is usually over the button then too.
    const GlassInteraction interaction = isDown()       ? GlassInteraction::pressed
                                         : underMouse() ? GlassInteraction::hovered
                                                        : GlassInteraction::none;
    glassPillBackgroundModifier().paint(painter, QRectF(rect()), appearance, interaction);
    const QColor colour =
        (m_presenter.copiedSources() ? Palette::accent() : Palette::textPrimary()).resolve(appearance);
    const QImage image = SymbolImage::render(m_presenter.copyButtonSymbol(), QSize(symbolSide, symbolSide), colour,
                                             SymbolImage::targetPixelRatio(painter));
    // Whole division puts the symbol at y = (22 - 11) / 2 = 5.
    painter.drawImage(QRect(horizontalPadding, (pillHeight - symbolSide) / 2, symbolSide, symbolSide), image);
    painter.setFont(labelFont());
    painter.setPen(colour);
    // The label starts at x = 10 + 11 + 6 = 27, and left alignment keeps it there although the
    // rectangle is wider than the room left.
    painter.drawText(QRect(horizontalPadding + symbolSide + spacing, 0, width(), pillHeight), Qt::AlignVCenter | Qt::AlignLeft,
                     text());
}

} // namespace velk
