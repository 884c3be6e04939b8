#pragma once

#include <Velk/Shell/LiquidGlassModifier.h>

namespace velk {

// The glass pill: an interactive, untinted capsule that takes clicks anywhere inside it and draws
// nothing beyond the glass.
inline LiquidGlassModifier glassPillBackgroundModifier()
{
    return LiquidGlassModifier{.active = true, .interactive = true, .shape = GlassShape::capsule(), .tint = {}};
}

} // namespace velk
