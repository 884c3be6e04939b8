#pragma once

#include <Platform/SecretStore.h>

#include <QString>

#include <map>
#include <optional>

namespace velk {

// The API keys the user pastes, kept in the desktop's keyring (the Secret Service), never in the
// settings or in files. Reads are answered from memory after the first, so views may read often;
// the keyring is asked again only after a failure. Used on the GUI thread; nothing here throws or
// returns an error, and no key ever reaches a log line.
class Keychain {
public:
    enum class Account {
        pemmican,
        yarrow,
    };

    static constexpr auto serviceName = "com.velk.app";

    // The item's "account" attribute: "pemmican.apiKey" or "yarrow.apiKey".
    static QString accountName(Account account);

    Keychain();
    explicit Keychain(platform::SecretStore store);

    // Absent when there is no item or it cannot be read; possibly the empty text.
    std::optional<QString> read(Account account) const;
    // The empty text deletes the item.
    void save(const QString& key, Account account);
    // Deleting a missing item is not an error.
    void remove(Account account);

private:
    platform::SecretStore m_store;
    // An entry is what the keyring is known to hold; a missing entry means "ask the keyring".
    mutable std::map<Account, std::optional<QString>> m_cache;
};

} // namespace velk
