#pragma once

#include <Platform/SecretStore.h>

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace velk {

// The API keys the user pastes, kept in the desktop's keyring (the Secret Service), never in the
// settings or in files. The keyring is asked on a worker thread, since a locked keyring, or one that
// does not answer, keeps its caller waiting up to the store's time-out: read() answers from memory
// at once, and the first read of an account starts the lookup, whose answer comes with `answered`.
// A failed read is remembered too, for `failureMemory`, so that a keyring that does not answer is
// not asked again on every use; saving or removing the account's key asks it again at once. Used on
// the GUI thread; nothing here throws or returns an error, and no key ever reaches a log line.
class Keychain : public QObject {
    Q_OBJECT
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

    // What the keyring is known to hold; possibly the empty text. Absent when there is no item, when it
    // cannot be read, and while the keyring is being asked: the lookup starts here when nothing is
    // known, and its end is told by `answered`.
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

Q_SIGNALS:
    // A lookup of the account ended, found, missing or failed: what read() answers may have changed.
    void answered(velk::Keychain::Account account);

private:
    using Lookup = Expected<std::optional<QByteArray>, platform::SecretStoreError>;
    void lookUp(Account account) const;
    // Keeps what a lookup found in memory, or the time of its failure.
    void remember(Account account, const Lookup& found) const;

    // Replaces or creates the item, or deletes it for the empty text; callable from any thread.
    static std::optional<platform::SecretStoreError> write(const platform::SecretStore& store, const QString& name,
                                                           const QString& key);

    platform::SecretStore m_store;
    std::chrono::milliseconds m_failureMemory;
    // An entry is what the keyring is known to hold; a missing entry means "ask the keyring".
    mutable std::map<Account, std::optional<QString>> m_cache;
    // When each account's last failed read happened; read() answers "absent" until failureMemory has passed.
    mutable std::map<Account, std::chrono::steady_clock::time_point> m_failedAt;
    // Counts the saves and removals of each account, so that an older one, or a lookup started before
    // one, ending late changes nothing.
    mutable std::map<Account, int> m_changeGeneration;
    // The accounts whose lookup is under way, so that reads meanwhile start no other.
    mutable std::set<Account> m_lookingUp;
};

} // namespace velk
