/*
 * Renders the symbol anew at each paint, so a change of appearance or pixel ratio is met without
 * stored images.
 */
#include "SymbolView.h"

#include <Velk/Shell/SymbolImage.h>

#include <QPainter>

namespace velk {

SymbolView::SymbolView(const QString& symbolName, int side, const DynamicColor& colour, QWidget* parent)
    : QWidget(parent)
    , m_symbolName(symbolName)
    , m_side(side)
    , m_colour(colour)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMinimumSize(side, side);
}

void SymbolView::setSymbol(const QString& symbolName, const DynamicColor& colour)
{
    m_symbolName = symbolName;
    m_colour = colour;
    // An invalid colour means none is fixed, so the palette colour given here takes effect again.
    m_fixedColour = QColor();
    update();
}

void SymbolView::setColour(const QColor& colour)
{
    m_fixedColour = colour;
    update();
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor colour = m_fixedColour.isValid() ? m_fixedColour : m_colour.resolve(appearanceOf(palette()));
    const QImage image = SymbolImage::render(m_symbolName, QSize(m_side, m_side), colour,
                                             SymbolImage::targetPixelRatio(painter));
    // The side is only a minimum, so a larger widget centres the image: 30 wide with a side of 16
    // starts at 7.
    painter.drawImage(QRect((width() - m_side) / 2, (height() - m_side) / 2, m_side, m_side), image);
}

} // namespace velk
