#pragma once

#include "SecretStore.h"
#include "TaskList.h"

namespace velk::platform {

// The clients of the desktop's services that live in a library of their own
// (velk-desktop-services.so), loaded at their first use: Evolution Data Server's and libsecret's
// libraries, with theirs, are about twenty, a third of the dynamic loader's work at every launch,
// and no window needs them to appear.
struct DesktopServices {
    Expected<std::unique_ptr<TaskList>, TaskListError> (*openDefaultTaskList)();
    Expected<std::optional<QByteArray>, SecretStoreError> (*lookupSecret)(const QString& service,
                                                                           std::chrono::milliseconds timeout,
                                                                           const QString& account);
    Expected<void, SecretStoreError> (*updateSecret)(const QString& service, std::chrono::milliseconds timeout,
                                                     const QString& account, const QByteArray& secret);
    Expected<void, SecretStoreError> (*addSecret)(const QString& service, std::chrono::milliseconds timeout,
                                                  const QString& account, const QByteArray& secret);
    Expected<void, SecretStoreError> (*removeSecret)(const QString& service, std::chrono::milliseconds timeout,
                                                     const QString& account);
    void (*endSecretCalls)();
};

// Loads the library once, from whichever thread asks first, and keeps it until the process ends;
// the loader's message when it cannot be loaded.
Expected<const DesktopServices*, QString> desktopServices();

} // namespace velk::platform
