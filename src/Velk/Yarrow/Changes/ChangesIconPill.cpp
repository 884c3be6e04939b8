/*
 * Draws a pill-shaped button with a single centred symbol over a glass background. The setters
 * store the look and ask for a repaint, or for a new fixed size when the width changes. Painting
 * and hit testing share the same glass modifier, so the area that takes clicks follows the pill's
 * shape.
 */
#include "ChangesIconPill.h"

#include <Velk/Shell/Appearance.h>
#include <Velk/Shell/FocusRing.h>
#include <Velk/Shell/GlassPillBackgroundModifier.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>

#include <QPainter>

namespace velk {

namespace {

constexpr int pillHeight = 26;
constexpr int symbolSize = 11;

} // namespace

ChangesIconPill::ChangesIconPill(QString symbolName, const QString& help, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbolName(std::move(symbolName))
{
    setToolTip(help);
    setAccessibleName(help);
    setCursor(Qt::ArrowCursor);
    // Reached with Tab, never taken by a click: a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setFixedSize(sizeHint());
}

void ChangesIconPill::setSymbolName(const QString& name)
{
    if (m_symbolName == name)
        return;
    m_symbolName = name;
    update();
}

void ChangesIconPill::setTint(const std::optional<QColor>& tint)
{
    m_tint = tint;
    update();
}

void ChangesIconPill::setPillWidth(int width)
{
    m_width = width;
    // The size is fixed, so a new width takes effect only by fixing it again from sizeHint().
    setFixedSize(sizeHint());
}

QSize ChangesIconPill::sizeHint() const
{
    return QSize(m_width, pillHeight);
}

// Clicks in the corners of the rectangle, outside the rounded shape, don't press the button.
bool ChangesIconPill::hitButton(const QPoint& pos) const
{
    return glassPillBackgroundModifier().contains(rect(), pos);
}

void ChangesIconPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    LiquidGlassModifier glass = glassPillBackgroundModifier();
    glass.tint = m_tint;
    // Pressed wins over hovered, since the pointer is usually over the button while it is held
    // down. A disabled button shows neither.
    const GlassInteraction interaction =
        isDown() ? GlassInteraction::pressed : underMouse() ? GlassInteraction::hovered : GlassInteraction::none;
    glass.paint(painter, rect(), appearance, isEnabled() ? interaction : GlassInteraction::none);
    if (hasFocus())
        paintFocusRing(painter, glass.path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)), appearance);
    QColor colour = Palette::textPrimary().resolve(appearance);
    if (!isEnabled())
        colour = withOpacity(colour, 0.35);
    const QImage image = SymbolImage::render(m_symbolName, QSize(symbolSize, symbolSize), colour,
                                             SymbolImage::targetPixelRatio(painter));
    // Integer division puts the 11 px symbol on whole pixels: in a 26 px square it starts at 7,
    // leaving 8 on the far side.
    painter.drawImage(QRect((width() - symbolSize) / 2, (height() - symbolSize) / 2, symbolSize, symbolSize), image);
}

} // namespace velk
