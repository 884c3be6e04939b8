/*
 * Paints plain text in a colour that a callback picks for the current appearance, optionally held
 * to a centred column narrower than the label. A palette change leads back to the callback, so the
 * colour follows the appearance.
 */
#include "WelcomeText.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace velk {

WelcomeText::WelcomeText(const QString& text, const QFont& font, Colour colour, QWidget* parent)
    : QLabel(text, parent)
    , m_colour(std::move(colour))
{
    setFont(font);
    setTextFormat(Qt::PlainText);
    recolour();
}

void WelcomeText::recolour()
{
    QPalette colours = palette();
    const QColor text = m_colour(appearanceOf(colours));
    // setPalette below can raise PaletteChange, which calls this again; the matching colour ends
    // that second pass.
    if (colours.color(QPalette::WindowText) == text)
        return;
    colours.setColor(QPalette::WindowText, text);
    setPalette(colours);
}

void WelcomeText::setMaximumTextWidth(int width)
{
    m_maximumTextWidth = width;
    updateGeometry();
}

int WelcomeText::heightForWidth(int width) const
{
    // Measured at the width paintEvent wraps to: with a maximum of 400, a label 600 wide needs its
    // height at 400.
    return QLabel::heightForWidth(m_maximumTextWidth > 0 ? std::min(width, m_maximumTextWidth) : width);
}

void WelcomeText::paintEvent(QPaintEvent* event)
{
    if (m_maximumTextWidth <= 0 || width() <= m_maximumTextWidth) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    QRect area(0, 0, m_maximumTextWidth, height());
    area.moveCenter(rect().center());
    painter.drawText(area, int(alignment()) | Qt::TextWordWrap, text());
}

void WelcomeText::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        recolour();
}

} // namespace velk
