#pragma once

#include <Platform/SecretStore.h>

#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <optional>

class QObject;

namespace velk {

// The API keys the user pastes, kept in the desktop's keyring (the Secret Service), never in the
// settings or in files. Reads are answered from memory after the first, so views may read often. A
// failed read is remembered too, for `failureMemory`: a keyring that does not answer costs its whole
// time-out on the GUI thread, so it is not asked again on every use; saving or removing the account's
// key asks it again at once. Used on the GUI thread; nothing here throws or returns an error, and no key
// ever reaches a log line.
class Keychain {
public:
    enum class Account {
        pemmican,
        yarrow,
    };

    static constexpr auto serviceName = "com.velk.app";

    // The item's "account" attribute: "pemmican.apiKey" or "yarrow.apiKey".
    static QString accountName(Account account);

    static constexpr std::chrono::milliseconds defaultFailureMemory{60'000};

    Keychain();
    explicit Keychain(platform::SecretStore store, std::chrono::milliseconds failureMemory = defaultFailureMemory);

    // Absent when there is no item or it cannot be read; possibly the empty text.
    std::optional<QString> read(Account account) const;
    // The empty text deletes the item.
    void save(const QString& key, Account account);
    // The same on a worker thread, since a locked keyring, or one that does not answer, keeps its caller
    // waiting up to the store's time-out. `done` runs on `context`'s thread with the failure in words, or
    // none once saved; the memory of the account already tells the outcome then. Of several saves of one
    // account, only the last one started changes that memory. The keychain must outlive `context`.
    using SaveDone = std::function<void(const std::optional<QString>& failure)>;
    void saveInBackground(const QString& key, Account account, QObject* context, SaveDone done);

    // The sentence a view shows when a key could not be saved.
    static QString describeSaveFailure(const platform::SecretStoreError& error);
    // Deleting a missing item is not an error.
    void remove(Account account);

private:
    // Replaces or creates the item, or deletes it for the empty text; callable from any thread.
    static std::optional<platform::SecretStoreError> write(const platform::SecretStore& store, const QString& name,
                                                           const QString& key);

    platform::SecretStore m_store;
    std::chrono::milliseconds m_failureMemory;
    // An entry is what the keyring is known to hold; a missing entry means "ask the keyring".
    mutable std::map<Account, std::optional<QString>> m_cache;
    // When each account's last failed read happened; read() answers "absent" until failureMemory has passed.
    mutable std::map<Account, std::chrono::steady_clock::time_point> m_failedAt;
    // Counts the background saves of each account, so that an older one ending late changes nothing.
    std::map<Account, int> m_saveGeneration;
};

} // namespace velk
