#pragma once

#include <Platform/SecretStore.h>
#include <VelkSync/SyncAccount.h>

#include <QFuture>

#include <optional>

namespace velk {

// The sync account as the user set it up: the server, the database and the login name in Velk's
// settings; the login's password and the sync key in the keyring, never in the settings file. Sync
// stays off (no account) until all of them but the key are there. The key is kept as base64 text, the
// form it is shown in for pairing a companion. The plain calls read the keyring synchronously, within
// its time-out; the background ones run on one worker thread shared by every store, in the order they
// were asked for, so that two loads never both make a key (a phone paired with the first would no
// longer open what the second seals) and passwords reach the keyring in the order they were committed.
class SyncAccountStore {
public:
    static constexpr auto serviceName = "com.velk.app";
    static constexpr auto serverURLKey = "sync.serverURL";
    static constexpr auto databaseKey = "sync.database";
    static constexpr auto loginKey = "sync.login";
    static constexpr auto passwordAccount = "sync.password";
    static constexpr auto keyAccount = "sync.key";

    SyncAccountStore();
    explicit SyncAccountStore(platform::SecretStore store);

    // None until set up, or when the keyring cannot be read (logged); an unreadable key leaves the
    // account without one, so private fields are neither read nor written.
    std::optional<sync::SyncAccount> load() const;
    // The account with its key, the key made first when the account is complete without one: a
    // companion needs it from the moment there is somewhere to sync to.
    std::optional<sync::SyncAccount> loadWithKey() const;

    // The settings as the user typed them; empty texts when unset.
    static QString storedText(const char* key);
    static void storeText(const char* key, const QString& text);
    // The login's password; the empty text removes it. False when the keyring refused (logged).
    bool storePassword(const QString& password) const;
    // The stored password, empty when there is none or it cannot be read.
    QString password() const;
    // The key a companion is paired with, made and kept in the keyring when there is none yet.
    std::optional<sync::SyncKey> ensureKey() const;

    // loadWithKey(), storePassword() and password() on the keyring's worker thread.
    QFuture<std::optional<sync::SyncAccount>> loadWithKeyInBackground() const;
    QFuture<bool> storePasswordInBackground(const QString& password) const;
    QFuture<QString> passwordInBackground() const;

private:
    platform::SecretStore m_store;
};

} // namespace velk
