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

// The server is waited for no longer than this, so a logout that does not wait long loses nothing.
inline constexpr std::chrono::milliseconds promptsAtQuitLimit{1500};

// A signal from the system quits at once, without asking: the windows close as on a confirmed
// quit, ending nothing themselves.
void quitOnTerminationSignals(platform::TerminationSignals& signals, WindowStore& windows);

// Once the event loop has ended: the session files are written, then the prompts still open on
// the phone are resolved as their sessions end, and the keyring calls and the outside tools (gh,
// glab) still running end. Work still waiting on the file system or on a service is left to the
// process's end. The terminals end afterwards, with the process.
void finishQuit(CloudSyncCoordinator& sync);

} // namespace velk
