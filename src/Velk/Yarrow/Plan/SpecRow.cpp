/*
 * Builds a row that is one button, with two labels and a spinner laid out inside it. The labels
 * and the spinner draw themselves, so paintEvent adds only the glass of a selected row and the
 * focus ring. One capsule shape serves the glass, the ring and the hit test, which keeps what is
 * seen and what can be pressed alike.
 */
#include "SpecRow.h"

#include <Velk/Documents/ProgressSpinner.h>
#include <Velk/Shell/Appearance.h>
#include <Velk/Shell/FocusRing.h>
#include <Velk/Shell/LiquidGlassModifier.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/ReturnPress.h>
#include <Velk/Yarrow/PaletteLabel.h>
#include <Velk/Yarrow/TextStyle.h>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace velk {

namespace {

LiquidGlassModifier rowGlass()
{
    return LiquidGlassModifier{.active = true, .interactive = true, .shape = GlassShape::capsule(), .tint = {}};
}

} // namespace

SpecRow::SpecRow(const QString& title, const QString& metaLine, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::ArrowCursor);
    // Reached with Tab, never taken by a click: a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    pressWithReturn(*this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new PaletteLabel(title, systemFont(12, QFont::Medium), Palette::textPrimary(), this);
    // Plain text keeps a title with markup-like characters from being read as rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    // Two lines at most.
    m_title->setMaximumHeight(2 * m_title->fontMetrics().lineSpacing());
    // Mouse events pass through the label to the row, which would otherwise miss clicks on its own
    // text.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_title);
    m_meta = new PaletteLabel(metaLine, systemFont(10), Palette::textPrimary(), this);
    m_meta->setTextFormat(Qt::PlainText);
    m_meta->elideAtTail();
    m_meta->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A hidden label takes no room in the layout, so a row without a meta line is just its title.
    m_meta->setHidden(metaLine.isEmpty());
    texts->addWidget(m_meta);
    layout->addLayout(texts, 1);
    m_spinner = new ProgressSpinner(this);
    m_spinner->hide();
    layout->addWidget(m_spinner, 0, Qt::AlignVCenter);
    // Gives the labels their unselected weight and opacity from the one place that defines them.
    setSelected(false);
}

bool SpecRow::opening() const
{
    // Asks for the spinner's own hidden flag, not isVisible, which would also be false while the
    // window isn't shown.
    return !m_spinner->isHidden();
}

void SpecRow::setOpening(bool opening)
{
    m_spinner->setVisible(opening);
}

void SpecRow::setSelected(bool selected)
{
    m_selected = selected;
    m_title->setFont(systemFont(12, selected ? QFont::DemiBold : QFont::Medium));
    m_title->setColour(Palette::textPrimary(), selected ? 1.0 : 0.82);
    m_meta->setColour(Palette::textPrimary(), selected ? 0.7 : 0.55);
    update();
}

bool SpecRow::hitButton(const QPoint& pos) const
{
    // The corners outside the capsule don't press the row.
    return rowGlass().contains(rect(), pos);
}

void SpecRow::paintEvent(QPaintEvent*)
{
    if (!m_selected && !hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    if (m_selected)
        rowGlass().paint(
            painter, rect(), appearance, underMouse() ? GlassInteraction::hovered : GlassInteraction::none);
    // Half a pixel in on each side: a row 200 wide gets a path from 0.5 to 199.5, through the
    // centres of its edge pixels.
    if (hasFocus())
        paintFocusRing(painter, rowGlass().path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)), appearance);
}

} // namespace velk
