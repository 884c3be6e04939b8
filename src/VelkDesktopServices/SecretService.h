#pragma once

#include <Platform/SecretStore.h>

namespace velk::platform {

// The calls of SecretStore through libsecret, for the items of `service`, each within `timeout`.
Expected<std::optional<QByteArray>, SecretStoreError> lookupSecret(const QString& service, std::chrono::milliseconds timeout,
                                                                   const QString& account);
Expected<void, SecretStoreError> updateSecret(const QString& service, std::chrono::milliseconds timeout, const QString& account,
                                              const QByteArray& secret);
Expected<void, SecretStoreError> addSecret(const QString& service, std::chrono::milliseconds timeout, const QString& account,
                                           const QByteArray& secret);
Expected<void, SecretStoreError> removeSecret(const QString& service, std::chrono::milliseconds timeout, const QString& account);
// Cancels the calls in flight and every later one (SecretStore::endAllCalls).
void endSecretCalls();

} // namespace velk::platform
