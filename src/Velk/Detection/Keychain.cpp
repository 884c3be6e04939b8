#include "Keychain.h"

#include "Log.h"

#include <VelkSupport/AfterFinished.h>

#include <QtConcurrent/QtConcurrentRun>

#include <QStringDecoder>
#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace velk {

QString Keychain::accountName(Account account)
{
    switch (account) {
    case Account::pemmican:
        return u"pemmican.apiKey"_s;
    case Account::yarrow:
        return u"yarrow.apiKey"_s;
    }
    Q_UNREACHABLE();
    return {};
}

Keychain::Keychain()
    : Keychain(platform::SecretStore(QString::fromLatin1(serviceName)))
{
}

Keychain::Keychain(platform::SecretStore store, std::chrono::milliseconds failureMemory)
    : m_store(std::move(store))
    , m_failureMemory(failureMemory)
{
}

std::optional<QString> Keychain::read(Account account) const
{
    if (const auto cached = m_cache.find(account); cached != m_cache.end())
        return cached->second;
    const auto now = std::chrono::steady_clock::now();
    if (const auto failed = m_failedAt.find(account); failed != m_failedAt.end()) {
        if (now - failed->second < m_failureMemory)
            return std::nullopt;
        m_failedAt.erase(failed);
    }

    const QString name = accountName(account);
    const auto found = m_store.lookup(name);
    if (!found) {
        qCWarning(lcDetection).noquote() << u"keychain read status %1 for %2"_s.arg(found.error().code).arg(name);
        // Measured from the end of the attempt, which may itself have waited out the store's time-out.
        m_failedAt[account] = std::chrono::steady_clock::now();
        return std::nullopt;
    }
    if (!*found) {
        m_cache[account] = std::nullopt;
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(**found);
    if (decoder.hasError()) {
        qCWarning(lcDetection).noquote() << u"keychain read status 0 for %1"_s.arg(name);
        return std::nullopt;
    }
    m_cache[account] = text;
    return text;
}

std::optional<platform::SecretStoreError> Keychain::write(const platform::SecretStore& store, const QString& name,
                                                          const QString& key)
{
    using Kind = platform::SecretStoreError::Kind;
    if (key.isEmpty()) {
        const auto removed = store.remove(name);
        return removed ? std::nullopt : std::optional(removed.error());
    }
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const QByteArray data = encoder.encode(key);
    if (encoder.hasError())
        return platform::SecretStoreError{Kind::failed, 0, u"the key is not valid text"_s};
    const auto updated = store.update(name, data);
    if (updated)
        return std::nullopt;
    if (updated.error().kind != Kind::itemNotFound) {
        qCWarning(lcDetection).noquote() << u"keychain update failed for %1: %2"_s.arg(name).arg(updated.error().code);
        return updated.error();
    }
    if (const auto added = store.add(name, data); !added) {
        qCWarning(lcDetection).noquote() << u"keychain add failed for %1: %2"_s.arg(name).arg(added.error().code);
        return added.error();
    }
    return std::nullopt;
}

void Keychain::save(const QString& key, Account account)
{
    if (key.isEmpty()) {
        remove(account);
        return;
    }
    m_cache.erase(account);
    m_failedAt.erase(account);
    if (!write(m_store, accountName(account), key))
        m_cache[account] = key;
}

void Keychain::saveInBackground(const QString& key, Account account, QObject* context, SaveDone done)
{
    const int generation = ++m_saveGeneration[account];
    QFuture<std::optional<platform::SecretStoreError>> writing =
        QtConcurrent::run([store = m_store, name = accountName(account), key] { return write(store, name, key); });
    afterFinished(writing, context, [this, key, account, generation, done = std::move(done)](
                                        const std::optional<platform::SecretStoreError>& failure) {
        if (generation == m_saveGeneration[account]) {
            // A failed write leaves the memory as it was: the keyring holds what it held before.
            if (!failure) {
                m_failedAt.erase(account);
                m_cache[account] = key.isEmpty() ? std::nullopt : std::optional(key);
            }
        }
        done(failure ? std::optional(describeSaveFailure(*failure)) : std::nullopt);
    });
}

QString Keychain::describeSaveFailure(const platform::SecretStoreError& error)
{
    using Kind = platform::SecretStoreError::Kind;
    switch (error.kind) {
    case Kind::locked:
        return u"Couldn't save to the keyring: it is locked. Unlock it and try again."_s;
    case Kind::timedOut:
        return u"Couldn't save to the keyring: it did not answer. Unlock it and try again."_s;
    case Kind::itemNotFound:
    case Kind::failed:
        break;
    }
    return u"Couldn't save to the keyring: no keyring service is available."_s;
}

void Keychain::remove(Account account)
{
    m_failedAt.erase(account);
    if (m_store.remove(accountName(account)))
        m_cache[account] = std::nullopt;
    else
        m_cache.erase(account);
}

} // namespace velk
