#include "QuitSteps.h"

#include "Log.h"

#include <Velk/Sessions/RunCapturing.h>
#include <Velk/Sessions/SessionPersistence.h>
#include <Velk/Sync/CloudSyncCoordinator.h>
#include <Velk/Windows/WindowStore.h>
#include <Platform/QuitDeadline.h>
#include <Platform/SecretStore.h>
#include <Platform/TerminationSignals.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

namespace velk {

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
    // The process waits for its worker threads on the way out; those still waiting on the keyring
    // would hold it for the keyring's whole time-out, and those running gh or glab for the tool's.
    platform::SecretStore::endAllCalls();
    endAllTools();
}

} // namespace velk
