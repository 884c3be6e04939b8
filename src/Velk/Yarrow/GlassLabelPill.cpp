/*
 * Sizes and paints a button from one look: the same padding, symbol sides and text measure feed
 * both the size hint and the painting, so the two must change together. The fixed size policy
 * holds the button to that hint in a layout, which is why a new look asks for fresh geometry as
 * well as a repaint. Painting goes from back to front: glass, focus ring, leading symbol, text,
 * trailing symbol.
 */
#include "GlassLabelPill.h"

#include <Velk/Shell/Appearance.h>
#include <Velk/Shell/FocusRing.h>
#include <Velk/Shell/GlassPillBackgroundModifier.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace velk {

namespace {

constexpr int pillHeight = 26;
constexpr int textPixels = 12;
constexpr int leadingSide = 11;
constexpr int trailingSide = 9;

} // namespace

GlassLabelPill::GlassLabelPill(const QString& text, Look look, QWidget* parent)
    : QAbstractButton(parent)
    , m_look(std::move(look))
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::ArrowCursor);
    // Reached with Tab, never taken by a click: a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    // Makes Qt repaint the pill when the pointer enters or leaves, which the hovered glass depends
    // on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void GlassLabelPill::setLook(Look look)
{
    m_look = std::move(look);
    updateGeometry();
    update();
}

QFont GlassLabelPill::labelFont() const
{
    QFont font = this->font();
    font.setPixelSize(textPixels);
    font.setWeight(m_look.weight);
    return font;
}

// An absent symbol takes its spacing with it, so a plain text gets no stray gap.
int GlassLabelPill::symbolWidth(const std::optional<QString>& symbol, int side) const
{
    return symbol ? side + m_look.symbolSpacing : 0;
}

QSize GlassLabelPill::sizeHint() const
{
    // Measured rounded up, so the text is never cut by a fraction of a pixel.
    const int textWidth = int(std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(text())));
    // With the default look, a text 40 px wide and only a trailing symbol, the width is 2 * 12 + 0
    // + 40 + (9 + 4) = 77.
    return QSize(2 * m_look.horizontalPadding + symbolWidth(m_look.leadingSymbol, leadingSide) + textWidth
            + symbolWidth(m_look.trailingSymbol, trailingSide),
        pillHeight);
}

bool GlassLabelPill::hitButton(const QPoint& pos) const
{
    return glassPillBackgroundModifier().contains(rect(), pos);
}

void GlassLabelPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    // Pressed is tested first, since the pointer is normally still over the pill while it is held
    // down.
    const GlassInteraction interaction = isDown() ? GlassInteraction::pressed
        : underMouse()                            ? GlassInteraction::hovered
                                                  : GlassInteraction::none;
    glassPillBackgroundModifier().paint(painter, rect(), appearance, interaction);
    if (hasFocus())
        paintFocusRing(painter, glassPillBackgroundModifier().path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)), appearance);

    const QColor colour = withOpacity(Palette::textPrimary().resolve(appearance), m_look.opacity);
    const qreal ratio = SymbolImage::targetPixelRatio(painter);
    int x = m_look.horizontalPadding;
    if (m_look.leadingSymbol) {
        const QImage image = SymbolImage::render(*m_look.leadingSymbol, QSize(leadingSide, leadingSide), colour, ratio);
        painter.drawImage(QRect(x, (height() - leadingSide) / 2, leadingSide, leadingSide), image);
        x += leadingSide + m_look.symbolSpacing;
    }
    painter.setFont(labelFont());
    painter.setPen(colour);
    // Rounded up exactly as in sizeHint(); a different measure here would cut the text or push the
    // trailing symbol out of its place.
    const int textWidth = int(std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(text())));
    painter.drawText(QRect(x, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    x += textWidth + m_look.symbolSpacing;
    if (m_look.trailingSymbol) {
        const QColor secondary = Palette::textSecondary().resolve(appearance);
        const QImage image
            = SymbolImage::render(*m_look.trailingSymbol, QSize(trailingSide, trailingSide), secondary, ratio);
        painter.drawImage(QRect(x, (height() - trailingSide) / 2, trailingSide, trailingSide), image);
    }
}

} // namespace velk
