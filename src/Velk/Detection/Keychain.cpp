/*
 * Puts an in-memory answer in front of a secret store that may be slow. read() consults the maps
 * and otherwise has lookUp() ask the store on a worker, after which remember() records the
 * outcome. save() and remove() call the store directly and wait for it, while saveInBackground()
 * runs the same write() on a worker. Workers get copies of the store and the account name and
 * touch no member, so the maps need no lock. A change count per account decides which of several
 * overlapping operations may still update them.
 */
#include "Keychain.h"

#include "Log.h"

#include <VelkSupport/AfterFinished.h>

#include <QtConcurrent/QtConcurrentRun>

#include <QStringDecoder>
#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace velk {

// These names identify the stored items, so changing one would leave keys saved under the old name
// unfound.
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
    // An entry without a text is a known absence and is returned here as well, so a key that was
    // never saved does not start a lookup on each read.
    if (const auto cached = m_cache.find(account); cached != m_cache.end())
        return cached->second;
    if (const auto failed = m_failedAt.find(account); failed != m_failedAt.end()) {
        // With the default of 60 seconds, a read 59 seconds after a failure gives nothing at once;
        // from 60 seconds on, the entry is dropped and a new lookup starts.
        if (std::chrono::steady_clock::now() - failed->second < m_failureMemory)
            return std::nullopt;
        m_failedAt.erase(failed);
    }
    if (!m_lookingUp.contains(account))
        lookUp(account);
    return std::nullopt;
}

void Keychain::lookUp(Account account) const
{
    m_lookingUp.insert(account);
    // If this is 3 and a save raises the count to 4 meanwhile, the result is discarded. A lookup
    // begun while a background save is already running sees the same count, so the check for a
    // cached entry below covers a write that ended first.
    const int generation = m_changeGeneration[account];
    QFuture<Lookup> looking =
        QtConcurrent::run([store = m_store, name = accountName(account)] { return store.lookup(name); });
    // The keychain stays the same object for its readers; only its memory is filled in.
    afterFinished(looking, const_cast<Keychain*>(this), [this, account, generation](const Lookup& found) {
        // Must come before the early return, or read() would never start another lookup for this
        // account.
        m_lookingUp.erase(account);
        // A save or removal started meanwhile, or one that ended meanwhile, tells what the keyring
        // holds now.
        if (generation != m_changeGeneration[account] || m_cache.contains(account))
            return;
        remember(account, found);
        Q_EMIT const_cast<Keychain*>(this)->answered(account);
    });
}

void Keychain::remember(Account account, const Lookup& found) const
{
    const QString name = accountName(account);
    if (!found) {
        qCWarning(lcDetection).noquote() << u"keychain read status %1 for %2"_s.arg(found.error().code).arg(name);
        // Measured from the end of the attempt, which may itself have waited out the store's time-out.
        m_failedAt[account] = std::chrono::steady_clock::now();
        return;
    }
    // The store answered and has no such item. Unlike a failure, this is kept without a time
    // limit, until a save or removal changes it.
    if (!*found) {
        m_cache[account] = std::nullopt;
        return;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(**found);
    // Bytes that are not valid UTF-8 count as a failed read, so they never reach the cache and are
    // asked for again later.
    if (decoder.hasError()) {
        qCWarning(lcDetection).noquote() << u"keychain read status 0 for %1"_s.arg(name);
        m_failedAt[account] = std::chrono::steady_clock::now();
        return;
    }
    m_cache[account] = text;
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
    // A text with an unpaired surrogate cannot be encoded; stopping here leaves the stored item
    // untouched.
    if (encoder.hasError())
        return platform::SecretStoreError{Kind::failed, 0, u"the key is not valid text"_s};
    const auto updated = store.update(name, data);
    if (updated)
        return std::nullopt;
    // Only a missing item leads on to add(); after another failure, such as a locked keyring, the
    // error is returned without a second attempt.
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
    // Counting first makes lookups and background saves already under way discard their results.
    // The cache entry goes too, so that after a failed write the next read asks the store.
    ++m_changeGeneration[account];
    m_cache.erase(account);
    m_failedAt.erase(account);
    if (!write(m_store, accountName(account), key))
        m_cache[account] = key;
}

void Keychain::saveInBackground(const QString& key, Account account, QObject* context, SaveDone done)
{
    // Two saves started in a row take, say, 1 and 2; whichever ends last, only the one holding 2
    // may change the memory.
    const int generation = ++m_changeGeneration[account];
    QFuture<std::optional<platform::SecretStoreError>> writing =
        QtConcurrent::run([store = m_store, name = accountName(account), key] { return write(store, name, key); });
    afterFinished(writing, context, [this, key, account, generation, done = std::move(done)](
                                        const std::optional<platform::SecretStoreError>& failure) {
        if (generation == m_changeGeneration[account]) {
            // A failed write leaves the memory as it was: the keyring holds what it held before.
            if (!failure) {
                m_failedAt.erase(account);
                m_cache[account] = key.isEmpty() ? std::nullopt : std::optional(key);
            }
        }
        // Runs for a superseded save too, so each caller learns how its own write ended.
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
    ++m_changeGeneration[account];
    m_failedAt.erase(account);
    // After a failure the item may still exist, so its state is forgotten rather than recorded as
    // absent.
    if (m_store.remove(accountName(account)))
        m_cache[account] = std::nullopt;
    else
        m_cache.erase(account);
}

} // namespace velk
