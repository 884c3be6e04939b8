/*
 * Paints a rounded card: a vertical gradient, a fading border and, with a tint set, a second
 * border over it. paintEvent() fills the whole card, while paintAround() fills only what lies
 * outside a given path. Both use the same gradient and border code, so their results match where
 * they meet.
 */
#include "SidePaneCard.h"

#include <Velk/Shell/Palette.h>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace velk {

SidePaneCard::SidePaneCard(QWidget* parent)
    : QWidget(parent)
{
}

void SidePaneCard::setTint(const DynamicColor* tint)
{
    // Compares addresses, not colours. The card keeps the pointer and resolves it at each paint,
    // so the colour object must live as long as it is set here.
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
}

namespace {

QLinearGradient backgroundGradient(int height, Appearance appearance)
{
    QLinearGradient background(0, 0, 0, height);
    background.setColorAt(0, Palette::chromeBackground().resolve(appearance));
    background.setColorAt(1, Palette::chromeBackgroundAlt().resolve(appearance));
    return background;
}

} // namespace

void SidePaneCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(card, backgroundGradient(height(), appearanceOf(palette())));
    paintBorder(painter);
}

void SidePaneCard::paintAround(QPainter& painter, const QPainterPath& inner) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // The gradient still spans the card's full height, though only a part is filled, so the
    // colours line up with those of paintEvent().
    painter.fillPath(card.subtracted(inner), backgroundGradient(height(), appearanceOf(palette())));
    paintBorder(painter);
}

void SidePaneCard::paintBorder(QPainter& painter) const
{
    const Appearance appearance = appearanceOf(palette());
    // Strokes drawn half a pixel in, so the 1 px line lies inside the edge.
    QPainterPath edge;
    // The radius shrinks by the same half pixel, from 16 to 15.5, so the line's curve keeps the
    // same centre as the card's corner.
    edge.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    QLinearGradient border(0, 0, 0, height());
    border.setColorAt(0, withOpacity(Palette::separatorStrong().resolve(appearance), 0.75));
    border.setColorAt(0.35, withOpacity(Palette::separator().resolve(appearance), 0.35));
    border.setColorAt(1, withOpacity(Palette::separator().resolve(appearance), 0.08));
    painter.strokePath(edge, QPen(QBrush(border), 1));
    if (m_tint)
        painter.strokePath(edge, QPen(withOpacity(m_tint->resolve(appearance), 0.35), 1));
}

} // namespace velk
