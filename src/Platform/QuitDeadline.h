#pragma once

#include <chrono>
#include <optional>

namespace velk::platform {

// Ends the process from a thread of its own when a quit is not over `limit` after it was asked:
// whatever holds the GUI thread (a service, a mount or a library that does not answer), a quit the
// user or the system asked for ends. What must outlive the process is on disk before then (the tab
// files are written shortly after each change), and the terminals hang up as the process ends.
// Children still stuck in the kernel are left to the system rather than waited for.
class QuitDeadline {
public:
    static constexpr std::chrono::milliseconds limit{2000};

    QuitDeadline() = delete;

    // Starts the thread that keeps the deadline; once per process, before anything may begin a quit.
    // `beforeEnding`, when given, runs on that thread just before it ends the process; it must take no
    // lock and allocate nothing.
    static void install(void (*beforeEnding)() = nullptr);
    // The quit was asked: the process ends `limit` after the first call unless it ended by itself.
    // Safe in a signal handler and on any thread; before `install` it only notes the time.
    static void begin();
    // As begin(), for a request made at `askedAt` and handled only now (a key the GUI thread took late).
    static void begin(std::chrono::steady_clock::time_point askedAt);
    // When the quit was first asked, on the steady clock; nothing before.
    static std::optional<std::chrono::steady_clock::time_point> askedAt();
};

} // namespace velk::platform
