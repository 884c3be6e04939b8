#pragma once

#include <VelkSupport/Expected.h>

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

namespace velk::platform {

// Why a Secret Service call gave no answer. `code` is the service's numeric error code where it
// gave one (0 otherwise); `message` never holds a secret.
struct SecretStoreError {
    enum class Kind {
        itemNotFound, // only from update(): there is no item to change
        locked, // the item or its collection stays locked
        timedOut, // the service did not answer within the store's time-out
        failed, // no service, no bus, no client library, or the service refused
    };

    Kind kind = Kind::failed;
    int code = 0;
    QString message;
};

// Generic passwords of one service in the desktop's Secret Service (the default collection),
// each item identified by the attributes "service" and "account". Every call is synchronous and
// returns within the time-out: a locked collection, a missing service or one that stops answering
// gives an error, never a wait without end. There is no plaintext fallback. Usable from any thread.
// The client comes from the desktop services' library (DesktopServices.h), loaded at the first call;
// when it cannot be loaded, every call fails with the loader's message.
class SecretStore {
public:
    explicit SecretStore(QString service, std::chrono::milliseconds timeout = std::chrono::seconds(5));

    const QString& service() const { return m_service; }

    // The item's bytes; absent when no item exists.
    Expected<std::optional<QByteArray>, SecretStoreError> lookup(const QString& account) const;
    // Replaces the bytes of an existing item; itemNotFound when there is none.
    Expected<void, SecretStoreError> update(const QString& account, const QByteArray& secret) const;
    // Creates the item (replacing one that appeared meanwhile).
    Expected<void, SecretStoreError> add(const QString& account, const QByteArray& secret) const;
    // Deleting a missing item succeeds.
    Expected<void, SecretStoreError> remove(const QString& account) const;

    // Ends the calls in flight on every thread, and every later call, at once with a failure. For the
    // end of the process, which waits for its worker threads: a keyring that does not answer must not
    // hold a quit for the store's time-out.
    static void endAllCalls();

private:
    QString m_service;
    std::chrono::milliseconds m_timeout;
};

} // namespace velk::platform
