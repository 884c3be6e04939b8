#include "Keychain.h"

#include "Log.h"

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

void Keychain::save(const QString& key, Account account)
{
    if (key.isEmpty()) {
        remove(account);
        return;
    }
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const QByteArray data = encoder.encode(key);
    if (encoder.hasError())
        return;

    const QString name = accountName(account);
    m_cache.erase(account);
    m_failedAt.erase(account);
    const auto updated = m_store.update(name, data);
    if (updated) {
        m_cache[account] = key;
        return;
    }
    if (updated.error().kind != platform::SecretStoreError::Kind::itemNotFound) {
        qCWarning(lcDetection).noquote() << u"keychain update failed for %1: %2"_s.arg(name).arg(updated.error().code);
        return;
    }
    if (const auto added = m_store.add(name, data); !added) {
        qCWarning(lcDetection).noquote() << u"keychain add failed for %1: %2"_s.arg(name).arg(added.error().code);
        return;
    }
    m_cache[account] = key;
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
