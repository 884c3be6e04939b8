/*
 * Builds a circular glass button with a fixed 36 by 36 look around the caller's symbol.
 */
#include "NavButton.h"

#include <Velk/Shell/Palette.h>

namespace velk {

NavButton::NavButton(const QString& symbol, QWidget* parent)
    : GlassButton(symbolLook(glass(GlassShape::circle()), QSize(36, 36), 11, QFont::DemiBold, &Palette::textSecondary()),
                  parent)
{
    setSymbol(symbol);
}

} // namespace velk
