/*
 * Draws one line of text, shortening it at paint time for the width of the moment, so the full
 * text is kept and a wider label shows more of it.
 */
#include "MiddleElidedLabel.h"

#include <Velk/Shell/Palette.h>

#include <QFontMetrics>
#include <QPainter>

namespace velk {

// The colour is held by reference and resolved at each paint, so it must outlive the label.
MiddleElidedLabel::MiddleElidedLabel(const QFont& font, const DynamicColor& colour, QWidget* parent)
    : QWidget(parent)
    , m_colour(colour)
{
    setFont(font);
    // An ignored width policy keeps a long path from widening the pane.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void MiddleElidedLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setToolTip(text);
    updateGeometry();
    update();
}

QString MiddleElidedLabel::shownText() const
{
    return fontMetrics().elidedText(m_text, Qt::ElideMiddle, width());
}

QSize MiddleElidedLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()};
}

QSize MiddleElidedLabel::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

void MiddleElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_colour.resolve(appearanceOf(palette())));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace velk
