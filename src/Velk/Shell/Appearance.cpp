/*
 * Classifies a palette by the HSL lightness of its window colour; exactly 0.5 counts as light.
 */
#include "Appearance.h"

#include <QPalette>

namespace velk {

Appearance appearanceOf(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? Appearance::dark : Appearance::light;
}

} // namespace velk
