#pragma once

#include <Velk/Shell/Appearance.h>

#include <QPalette>

namespace velk {

// The widget palette, built from the application's named colours, that makes Qt's stock widgets
// (menus, dialogs, scroll bars, line edits) match the views Velk draws itself. Its window colour
// is the chrome background, so appearanceOf() of it gives back `appearance`.
QPalette stockWidgetPalette(Appearance appearance);

} // namespace velk
