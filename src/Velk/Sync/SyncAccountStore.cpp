#include "SyncAccountStore.h"

#include <VelkSync/Log.h>

#include <QCoreApplication>
#include <QSettings>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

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

// Replaces or creates one keyring item; a failure is logged without the item's content.
bool store(const platform::SecretStore& secrets, const char* account, const QByteArray& secret)
{
    const QString name = QString::fromLatin1(account);
    auto written = secrets.update(name, secret);
    if (!written && written.error().kind == platform::SecretStoreError::Kind::itemNotFound)
        written = secrets.add(name, secret);
    if (!written)
        qCWarning(sync::lcSync).noquote() << u"cannot write the keyring item "_s + name + u": "_s + written.error().message;
    return bool(written);
}

// One thread: its queue is the order in which the keyring is asked. Its calls end with the
// application, as those on Qt's shared pool do: a call still running as the process's statics go
// would log and reach the keyring library after them. On the way out of the application they are
// ended at once by then.
class KeyringLane : public QThreadPool {
public:
    KeyringLane() { setMaxThreadCount(1); }
};

QThreadPool& keyringLane()
{
    static KeyringLane lane;
    static const bool waitsForItsCalls = [] {
        qAddPostRoutine([] { keyringLane().waitForDone(); });
        return true;
    }();
    Q_UNUSED(waitsForItsCalls);
    return lane;
}

std::optional<sync::SyncKey> keyFrom(const QByteArray& text)
{
    const auto bytes = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return bytes ? sync::SyncKey::fromBytes(*bytes) : std::nullopt;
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
        account.key = keyFrom(*key);
        if (!account.key)
            qCWarning(sync::lcSync).noquote() << u"the sync key in the keyring is not a key; private fields stay closed"_s;
    }
    return account;
}

std::optional<sync::SyncAccount> SyncAccountStore::loadWithKey() const
{
    std::optional<sync::SyncAccount> account = load();
    if (account && !account->key)
        account->key = ensureKey();
    return account;
}

QString SyncAccountStore::storedText(const char* key)
{
    return QSettings().value(QString::fromLatin1(key)).toString();
}

void SyncAccountStore::storeText(const char* key, const QString& text)
{
    QSettings settings;
    if (text.isEmpty())
        settings.remove(QString::fromLatin1(key));
    else
        settings.setValue(QString::fromLatin1(key), text);
}

bool SyncAccountStore::storePassword(const QString& password) const
{
    if (password.isEmpty()) {
        const auto removed = m_store.remove(QString::fromLatin1(passwordAccount));
        if (!removed)
            qCWarning(sync::lcSync).noquote() << u"cannot remove the keyring item "_s
                    + QString::fromLatin1(passwordAccount) + u": "_s + removed.error().message;
        return bool(removed);
    }
    return store(m_store, passwordAccount, password.toUtf8());
}

QString SyncAccountStore::password() const
{
    const auto found = secret(m_store, passwordAccount);
    return found ? QString::fromUtf8(*found) : QString();
}

std::optional<sync::SyncKey> SyncAccountStore::ensureKey() const
{
    const auto found = m_store.lookup(QString::fromLatin1(keyAccount));
    if (!found) {
        qCWarning(sync::lcSync).noquote() << u"cannot read the keyring item "_s + QString::fromLatin1(keyAccount)
                + u": "_s + found.error().message;
        return std::nullopt;
    }
    // A damaged key is left for the user to see rather than replaced, which would cut off a paired phone.
    if (*found)
        return keyFrom(**found);
    const sync::SyncKey key = sync::SyncKey::generate();
    if (!store(m_store, keyAccount, key.bytes().toBase64()))
        return std::nullopt;
    return key;
}

QFuture<std::optional<sync::SyncAccount>> SyncAccountStore::loadWithKeyInBackground() const
{
    return QtConcurrent::run(&keyringLane(), [store = *this] { return store.loadWithKey(); });
}

QFuture<bool> SyncAccountStore::storePasswordInBackground(const QString& password) const
{
    return QtConcurrent::run(&keyringLane(), [store = *this, password] { return store.storePassword(password); });
}

QFuture<QString> SyncAccountStore::passwordInBackground() const
{
    return QtConcurrent::run(&keyringLane(), [store = *this] { return store.password(); });
}

} // namespace velk
