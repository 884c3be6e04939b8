#include "SyncAccountStore.h"

#include <VelkSync/Log.h>

#include <QSettings>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// Reads one keyring item; a failure is logged without the item's content.
std::optional<QByteArray> secret(const platform::SecretStore& store, const char* account)
{
    const auto found = store.lookup(QString::fromLatin1(account));
    if (!found) {
        qCWarning(sync::lcSync).noquote() << u"cannot read the keyring item "_s + QString::fromLatin1(account)
                + u": "_s + found.error().message;
        return std::nullopt;
    }
    return *found;
}

} // namespace

SyncAccountStore::SyncAccountStore()
    : SyncAccountStore(platform::SecretStore(QString::fromLatin1(serviceName)))
{
}

SyncAccountStore::SyncAccountStore(platform::SecretStore store)
    : m_store(std::move(store))
{
}

std::optional<sync::SyncAccount> SyncAccountStore::load() const
{
    const QSettings settings;
    sync::SyncAccount account;
    account.serverURL = QUrl(settings.value(QString::fromLatin1(serverURLKey)).toString(), QUrl::StrictMode);
    account.database = settings.value(QString::fromLatin1(databaseKey)).toString();
    account.login = settings.value(QString::fromLatin1(loginKey)).toString();
    if (!account.isConfigured())
        return std::nullopt;

    const auto password = secret(m_store, passwordAccount);
    if (!password)
        return std::nullopt;
    account.password = QString::fromUtf8(*password);

    if (const auto key = secret(m_store, keyAccount)) {
        const auto bytes = QByteArray::fromBase64Encoding(key->trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        account.key = bytes ? sync::SyncKey::fromBytes(*bytes) : std::nullopt;
        if (!account.key)
            qCWarning(sync::lcSync).noquote() << u"the sync key in the keyring is not a key; private fields stay closed"_s;
    }
    return account;
}

} // namespace velk
