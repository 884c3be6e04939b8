/*
 * Paints plain text in a colour worked out from a DynamicColor and the light or dark look of the
 * palette in force. Construction, setColour and palette changes all end in applyColour, which
 * writes the result into the label's own palette. Once elideAtTail is called, the label paints
 * itself instead of leaving it to QLabel.
 */
#include "PaletteLabel.h"

#include <QEvent>
#include <QPainter>

namespace velk {

PaletteLabel::PaletteLabel(const QString& text, const QFont& font, const DynamicColor& colour, QWidget* parent)
    : QLabel(text, parent)
    , m_colour(colour)
{
    setTextFormat(Qt::PlainText);
    setFont(font);
    applyColour();
}

void PaletteLabel::setColour(const DynamicColor& colour, qreal opacity)
{
    m_colour = colour;
    m_opacity = opacity;
    applyColour();
}

void PaletteLabel::elideAtTail()
{
    m_elided = true;
    setWordWrap(false);
    // The layout now disregards the text's width, and minimumSizeHint gives it a minimum width of
    // 0.
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
    updateGeometry();
}

QSize PaletteLabel::minimumSizeHint() const
{
    const QSize hint = QLabel::minimumSizeHint();
    return m_elided ? QSize(0, hint.height()) : hint;
}

void PaletteLabel::paintEvent(QPaintEvent* event)
{
    if (!m_elided) {
        QLabel::paintEvent(event);
        return;
    }
    // The text is cut at paint time to the current width, so text() keeps the whole string.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect area = contentsRect();
    painter.drawText(area, int(alignment()) | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

void PaletteLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColour();
}

void PaletteLabel::applyColour()
{
    QPalette colours = palette();
    const QColor text = withOpacity(m_colour.resolve(appearanceOf(colours)), m_opacity);
    // setPalette sends a PaletteChange that leads back here through changeEvent; that second pass
    // finds the colour in place and stops.
    if (colours.color(QPalette::WindowText) == text)
        return;
    colours.setColor(QPalette::WindowText, text);
    setPalette(colours);
}

} // namespace velk
