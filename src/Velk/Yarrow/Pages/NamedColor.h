#pragma once

#include <Velk/Shell/Palette.h>

namespace velk {

// The standard colours that carry a meaning on the Yarrow pages (health, kinds of activity), apart from
// the palette's roles; `secondary` is the palette's secondary text.
enum class NamedColor { green, orange, red, purple, blue, indigo, pink, secondary };

const DynamicColor& namedColor(NamedColor colour);

} // namespace velk
