#pragma once

#include <QString>

namespace velk::platform {

// Writes a report when the process dies of SIGSEGV, SIGBUS, SIGABRT, SIGFPE or SIGILL: one JSON
// file in `folder`, named diagnostic-<UTC time with "-" for ":">-<8 hex digits>.json, holding the
// signal, the fault address (for a signal sent with kill(2) or raise(3), the sender's pid and uid
// instead), the process id, the time and the backtrace. The report goes into a file opened at
// install time and is renamed into place whole, so a reader never sees half of it; then the
// process dies of the signal as it would have. Only async-signal-safe calls run once the signal
// arrives. Call once, early, on the GUI thread; returns false (and logs) when the file cannot be
// prepared, in which case crashes leave no report.
bool installCrashHandler(const QString& folder);

} // namespace velk::platform
