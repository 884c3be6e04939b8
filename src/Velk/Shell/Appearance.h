#pragma once

class QPalette;

namespace velk {

// Which of each palette colour's two values applies.
enum class Appearance { light, dark };

// Dark when the palette's window colour is dark: what a widget goes by while the desktop has not
// said which scheme it prefers.
Appearance appearanceOf(const QPalette& palette);

} // namespace velk
