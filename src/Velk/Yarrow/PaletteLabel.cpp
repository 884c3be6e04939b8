#include "PaletteLabel.h"

#include <QEvent>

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
    if (colours.color(QPalette::WindowText) == text)
        return;
    colours.setColor(QPalette::WindowText, text);
    setPalette(colours);
}

} // namespace velk
