#pragma once

#include <chrono>

namespace velk {

// How long the GUI thread may leave events unhandled before a hang report is written.
inline constexpr std::chrono::milliseconds defaultHangLimit{2000};

// Starts collecting diagnostics into the archive's folder: the crash handler, the hang watchdog of
// the calling (GUI) thread, then the deletion of reports older than 30 days. Call once, as early as
// the application's names are set (they decide the data folder), on the GUI thread; the watchdog
// lives as long as the application.
void installDiagnostics(std::chrono::milliseconds hangLimit = defaultHangLimit);

} // namespace velk
