#pragma once

#include <chrono>

namespace velk::platform {

// Ends the process from a thread of its own when a quit that has begun is not over within `limit`:
// whatever holds the GUI thread (a service, a mount or a library that does not answer), a quit the
// user or the system asked for ends. What must outlive the process is on disk before then (the tab
// files are written shortly after each change), and the terminals hang up as the process ends.
// Children still stuck in the kernel are left to the system rather than waited for.
class QuitDeadline {
public:
    static constexpr std::chrono::milliseconds limit{2000};

    QuitDeadline() = delete;

    // Starts the thread that keeps the deadline; once per process, before anything may begin a quit.
    static void install();
    // The quit has begun: the process ends `limit` from the first call unless it ended by itself.
    // Safe in a signal handler and on any thread; does nothing before `install`.
    static void begin();
};

} // namespace velk::platform
