/*
 * Forwards each secret operation, with the store's service name and time-out, to the function
 * table from desktopServices. When the library cannot be loaded, services() returns an error, and
 * and_then passes it on without making the call.
 */
#include "SecretStore.h"

#include "DesktopServices.h"

namespace velk::platform {

namespace {

// The desktop services' library, or the failure that stands for every call when it cannot be loaded.
Expected<const DesktopServices*, SecretStoreError> services()
{
    const auto loaded = desktopServices();
    // The code stays 0 because the failure comes from the loader, not from the Secret Service.
    if (!loaded)
        return unexpected(SecretStoreError{SecretStoreError::Kind::failed, 0, loaded.error()});
    return *loaded;
}

} // namespace

SecretStore::SecretStore(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service))
    , m_timeout(timeout)
{
}

Expected<std::optional<QByteArray>, SecretStoreError> SecretStore::lookup(const QString& account) const
{
    return services().and_then([&](const DesktopServices* loaded) { return loaded->lookupSecret(m_service, m_timeout, account); });
}

Expected<void, SecretStoreError> SecretStore::update(const QString& account, const QByteArray& secret) const
{
    return services().and_then(
        [&](const DesktopServices* loaded) { return loaded->updateSecret(m_service, m_timeout, account, secret); });
}

Expected<void, SecretStoreError> SecretStore::add(const QString& account, const QByteArray& secret) const
{
    return services().and_then(
        [&](const DesktopServices* loaded) { return loaded->addSecret(m_service, m_timeout, account, secret); });
}

Expected<void, SecretStoreError> SecretStore::remove(const QString& account) const
{
    return services().and_then([&](const DesktopServices* loaded) { return loaded->removeSecret(m_service, m_timeout, account); });
}

void SecretStore::endAllCalls()
{
    // This loads the library if nothing has yet. When it cannot be loaded there is nothing to end,
    // since no secret call can have started.
    if (const auto loaded = desktopServices())
        (*loaded)->endSecretCalls();
}

} // namespace velk::platform
