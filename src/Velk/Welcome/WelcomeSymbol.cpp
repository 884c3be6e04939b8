/*
 * Paints a named symbol in the middle of a fixed box, rendered anew at each paint at the target's
 * pixel ratio.
 */
#include "WelcomeSymbol.h"

#include <Velk/Shell/SymbolImage.h>

#include <QPainter>

namespace velk {

WelcomeSymbol::WelcomeSymbol(const QString& name, int glyphSize, QSize box, Colour colour, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_glyphSize(glyphSize)
    , m_colour(std::move(colour))
{
    setFixedSize(box);
    // Clicks and hovering pass through to the widget beneath, so a symbol can lie on a button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WelcomeSymbol::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QSize glyph(m_glyphSize, m_glyphSize);
    const QImage image = SymbolImage::render(m_name, glyph, m_colour(appearanceOf(palette())),
                                             SymbolImage::targetPixelRatio(painter));
    // Without an image the box stays empty but keeps its place.
    if (image.isNull())
        return;
    QRect target(QPoint(), glyph);
    target.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
}

} // namespace velk
