#pragma once

#include <VelkSync/TabTint.h>

#include <optional>

namespace velk {

// Stores the colour new tabs start with ("newTab.tint", the tint's raw value), or removes it so new
// tabs start without one. Open tabs and windows keep theirs.
void setNewTabTintDefault(std::optional<sync::TabTint> tint);

} // namespace velk
