/*
 * Paints a button from a Look value: an optional white frame, the glass, then either a symbol or
 * the text. Callers build the glass first, wrap it in a text or symbol Look and pass that to the
 * constructor, which takes its font and any fixed size from it. The colour is kept as a pointer
 * and resolved against the palette at each paint, so it follows a change of appearance without
 * being set again.
 */
#include "GlassButton.h"

#include <Velk/Shell/FocusRing.h>

#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>

#include <QFontMetrics>
#include <QPainter>

namespace velk {

LiquidGlassModifier GlassButton::glass(GlassShape shape, std::optional<QColor> tint, bool active)
{
    LiquidGlassModifier glass;
    glass.active = active;
    glass.interactive = true;
    glass.shape = shape;
    glass.tint = std::move(tint);
    return glass;
}

// Leaves fixedSize empty, so sizeHint measures the text. The colour's address is kept, so it must
// outlive the button.
GlassButton::Look GlassButton::textLook(const LiquidGlassModifier& glass, QMargins padding, int pixelSize,
                                        QFont::Weight weight, const DynamicColor& colour, bool whiteFrame)
{
    Look look;
    look.glass = glass;
    look.whiteFrame = whiteFrame;
    look.padding = padding;
    look.pixelSize = pixelSize;
    look.weight = weight;
    look.colour = &colour;
    return look;
}

// The colour may be null here; painting then uses the primary text colour.
GlassButton::Look GlassButton::symbolLook(const LiquidGlassModifier& glass, QSize size, int pixelSize,
                                          QFont::Weight weight, const DynamicColor* colour, bool whiteFrame)
{
    Look look;
    look.glass = glass;
    look.whiteFrame = whiteFrame;
    look.fixedSize = size;
    look.pixelSize = pixelSize;
    look.weight = weight;
    look.colour = colour;
    return look;
}

GlassButton::GlassButton(Look look, QWidget* parent)
    : QAbstractButton(parent)
    , m_look(std::move(look))
{
    setCursor(Qt::ArrowCursor);
    // Reached with Tab, never taken by a click: a click on a chip or a pane's button leaves the
    // keyboard where the user was typing.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setFont(labelFont());
    if (m_look.fixedSize)
        setFixedSize(*m_look.fixedSize);
}

void GlassButton::setSymbol(const QString& symbolName)
{
    m_symbol = symbolName;
    update();
}

void GlassButton::setColour(const DynamicColor& colour, qreal opacity)
{
    // Both values are replaced together: a call without an opacity brings a dimmed button back to
    // 1.0.
    m_look.colour = &colour;
    m_look.colourOpacity = opacity;
    update();
}

QFont GlassButton::labelFont() const
{
    // Starts from the widget's own font, so the family is inherited and only size and weight are
    // replaced.
    QFont font = QWidget::font();
    font.setPixelSize(m_look.pixelSize);
    font.setWeight(m_look.weight);
    return font;
}

QSize GlassButton::sizeHint() const
{
    if (m_look.fixedSize)
        return *m_look.fixedSize;
    const QFontMetrics metrics(labelFont());
    // A text 80 wide and 15 high with padding 16, 8, 16, 8 gives 112 by 31.
    const QSize content(metrics.horizontalAdvance(text()), metrics.height());
    return content.grownBy(m_look.padding);
}

bool GlassButton::hitButton(const QPoint& pos) const
{
    // Replaces the default test, under which the corners around a circle or capsule would take
    // clicks too.
    return m_look.glass.contains(QRectF(rect()), QPointF(pos));
}

void GlassButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void GlassButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void GlassButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    const QRectF bounds = QRectF(rect());
    // Moved in by half a pixel so that the 1 pixel frame, centred on the path, is not cut off at
    // the widget's edge.
    const QPainterPath shape = m_look.glass.path(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
    if (m_look.whiteFrame) {
        painter.fillPath(shape, QColor(255, 255, 255, int(255 * 0.06)));
        painter.strokePath(shape, QPen(QColor(255, 255, 255, int(255 * 0.18)), 1));
    }
    // Pressed is tested first, since the pointer is normally over a button while it is held down.
    const GlassInteraction interaction = isDown() ? GlassInteraction::pressed
                                         : m_hovered ? GlassInteraction::hovered
                                                     : GlassInteraction::none;
    m_look.glass.paint(painter, bounds, appearance, interaction);
    if (hasFocus())
        paintFocusRing(painter, shape, appearance);

    const QColor colour = withOpacity(
        m_look.colour ? m_look.colour->resolve(appearance) : Palette::textPrimary().resolve(appearance),
        m_look.colourOpacity);
    if (!m_symbol.isEmpty()) {
        const int side = m_look.pixelSize;
        const QImage image =
            SymbolImage::render(m_symbol, QSize(side, side), colour, SymbolImage::targetPixelRatio(painter));
        // With a side of 11 in a 24 pixel button the centre is 12 and the image starts at 6.5. The
        // target is in logical pixels, while the image is rendered for the painter's pixel ratio.
        const QRectF target(bounds.center() - QPointF(side / 2.0, side / 2.0), QSizeF(side, side));
        painter.drawImage(target, image);
        return;
    }
    painter.setFont(labelFont());
    painter.setPen(colour);
    // The same padding as in sizeHint, so at the hinted size the text gets just the room measured
    // for it.
    painter.drawText(bounds.toRect().marginsRemoved(m_look.padding), Qt::AlignCenter, text());
}

} // namespace velk
