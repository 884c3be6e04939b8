/*
 * A small centred monospace label that keeps its text in the secondary colour of the current
 * appearance, worked out again at each palette change.
 */
#include "PositionLabel.h"

#include <Velk/Shell/Palette.h>

#include <QEvent>

using namespace Qt::StringLiterals;

namespace velk {

PositionLabel::PositionLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    QFont font(u"monospace"_s);
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    setFont(font);
    applyColours();
}

void PositionLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void PositionLabel::applyColours()
{
    QPalette colours = palette();
    const QColor secondary = Palette::textSecondary().resolve(appearanceOf(colours));
    // setPalette below sends another PaletteChange, which leads back here through changeEvent;
    // stopping when the colour already fits ends that loop.
    if (colours.color(QPalette::WindowText) == secondary)
        return;
    colours.setColor(QPalette::WindowText, secondary);
    setPalette(colours);
}

} // namespace velk
