/*
 * Shows a section title whose colour follows the palette: the constructor and later palette
 * changes both run applyColour, which works it out from the current appearance.
 */
#include "SectionHeader.h"

#include <Velk/Shell/Palette.h>

#include <QEvent>

namespace velk {

SectionHeader::SectionHeader(const QString& title, QWidget* parent)
    : QLabel(title, parent)
{
    QFont headerFont = font();
    headerFont.setPixelSize(11);
    headerFont.setWeight(QFont::DemiBold);
    setFont(headerFont);
    setAccessibleName(title);
    setAccessibleDescription(QStringLiteral("heading"));
    applyColour();
}

void SectionHeader::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColour();
}

void SectionHeader::applyColour()
{
    QPalette colours = palette();
    const QColor text = withOpacity(Palette::textPrimary().resolve(appearanceOf(colours)), 0.7);
    // setPalette sends another PaletteChange, which returns here through changeEvent; stopping
    // once the colour is in place ends that loop.
    if (colours.color(QPalette::WindowText) == text)
        return;
    colours.setColor(QPalette::WindowText, text);
    setPalette(colours);
}

} // namespace velk
