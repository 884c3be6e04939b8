#pragma once

namespace velk {

// Starts the appearance theme: Qt's Fusion style with Velk's thin scroll bars, the desktop portal's colour scheme, the stored
// "appTheme" applied at once, and the application's widget palette kept in step with the effective
// appearance from then on, so the first window already opens in it. Call once, on the GUI thread,
// after the QApplication is made and before any window is shown; everything made lives as long as
// the application.
void startAppearanceTheme();

} // namespace velk
