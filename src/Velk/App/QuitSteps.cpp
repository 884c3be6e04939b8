#include "QuitSteps.h"

#include "Log.h"

#include <Velk/Sessions/RunCapturing.h>
#include <Velk/Sessions/SessionPersistence.h>
#include <Velk/Sync/CloudSyncCoordinator.h>
#include <Velk/Windows/WindowStore.h>
#include <Platform/QuitDeadline.h>
#include <Platform/SecretStore.h>
#include <Platform/TerminationSignals.h>
#include <VelkTerm/Pty.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velk {

namespace {

// What the process's own end takes once its terminals are dealt with: the kernel taking its memory,
// threads and descriptors down, which on a busy machine waits its turn on every core.
constexpr std::chrono::milliseconds exitShare{300};

} // namespace

void quitOnTerminationSignals(platform::TerminationSignals& signals, WindowStore& windows)
{
    QObject::connect(&signals, &platform::TerminationSignals::received, &signals, [&windows](int signal) {
        const char* name = sigabbrev_np(signal);
        qCInfo(lcApp).nospace() << "quitting on SIG" << (name ? name : "?");
        windows.quitWithoutAsking();
        QCoreApplication::quit();
    });
}

void finishQuit(CloudSyncCoordinator& sync, std::chrono::steady_clock::time_point askedAt)
{
    SessionPersistence::shared().flushNow();
    const auto serverTime = std::chrono::duration_cast<std::chrono::milliseconds>(
        askedAt + platform::QuitDeadline::limit - teardownMargin - std::chrono::steady_clock::now());
    sync.resolveOpenPromptsAtQuit(std::max(serverTime, std::chrono::milliseconds(0)));
    // Nothing waits for the keyring's answers any more; gh or glab still running would outlive the process.
    platform::SecretStore::endAllCalls();
    endAllTools();
}

[[noreturn]] void endProcess(int status)
{
    const auto askedAt = platform::QuitDeadline::askedAt().value_or(std::chrono::steady_clock::now());
    // Shells that have not ended on the hang-up by then are killed, in time for the process to end within
    // the quit's time.
    term::Pty::endAll(askedAt + platform::QuitDeadline::limit - exitShare);
    qCInfo(lcApp).nospace() << "quit over "
                            << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                     askedAt)
                                   .count()
                            << " ms after it was asked";
    std::fflush(nullptr);
    std::quick_exit(status);
}

} // namespace velk
