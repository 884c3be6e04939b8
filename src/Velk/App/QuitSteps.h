#pragma once

#include <chrono>

namespace velk {

class CloudSyncCoordinator;
class WindowStore;

namespace platform {
class TerminationSignals;
}

// Every quit ends the same way, however it was asked for: Quit, the last window closing, or a
// signal from the system (a logout or shutdown). GUI thread.

// What the quit keeps of its time (counted from when it was asked) for what follows the wait for
// the sync server: the keyring calls and tools ended, the terminals' shells hung up and given a moment
// to hang their own jobs up, the process's end, which on a busy machine takes a few hundred ms of its
// own. The server gets the rest, so the quit ends by itself within its time, as a logout that does not
// wait long needs, rather than at the deadline that ends it from outside.
inline constexpr std::chrono::milliseconds teardownMargin{800};

// A signal from the system quits at once, without asking: the windows close as on a confirmed
// quit, ending nothing themselves.
void quitOnTerminationSignals(platform::TerminationSignals& signals, WindowStore& windows);

// Once the event loop has ended: the session files are written, then the prompts still open on
// the phone are resolved as their sessions end (within what is left of the quit's time, counted from
// `askedAt`, less the teardown's margin), and the keyring calls and the outside tools (gh, glab) still
// running end. Work still waiting on the file system or on a service is left to the process's end.
// The terminals end afterwards, with the process.
void finishQuit(CloudSyncCoordinator& sync, std::chrono::steady_clock::time_point askedAt);

// Once the event loop has ended and the quit's own work is done: hangs up the terminals, then ends
// the process at once. Tearing down the windows, the web engine and the libraries' threads saves
// nothing more and would only hold the end past the quit's time. The web engine's processes and the
// terminals' programs end as the process goes.
[[noreturn]] void endProcess(int status);

} // namespace velk
