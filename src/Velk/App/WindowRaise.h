#pragma once

#include <Velk/Windows/WindowID.h>

#include <QString>

namespace velk {

// Brings the Velk window with the identity in front of the user: shown again when it was minimised
// or hidden, raised and activated. The activation token is the desktop's permission for it when a
// click on a notification asks (Wayland lets a window come forward only with one). GUI thread.
void raiseWindow(const WindowID& id, const QString& activationToken);

} // namespace velk
