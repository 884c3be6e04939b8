#pragma once

#include <Velk/Detection/Keychain.h>
#include <Platform/SecretStore.h>

#include <optional>

namespace velk::test {

// What the keyring holds for an account of the keychain, asked directly and waited for; none when
// there is no item or it cannot be read.
inline std::optional<QString> keyringItem(Keychain::Account account)
{
    const auto found =
        platform::SecretStore(QString::fromLatin1(Keychain::serviceName)).lookup(Keychain::accountName(account));
    if (!found || !*found)
        return std::nullopt;
    return QString::fromUtf8(**found);
}

} // namespace velk::test
