/*
 * Follows the change feed in a coroutine and turns matching notices into signals. start() ends any
 * earlier run and gives the new one its own generation and scope; run() then checks after each
 * wait and each `fired` signal that the object still exists and the generation is still its own.
 */
#include "SyncSubscription.h"

#include "SyncDocument.h"

#include <QPointer>

namespace velk::sync {

SyncSubscription::SyncSubscription(SyncDatabase database, QString recordType, QString subscriptionID,
                                   Options options, QObject* parent)
    : QObject(parent)
    , m_database(std::move(database))
    , m_recordType(std::move(recordType))
    , m_subscriptionID(std::move(subscriptionID))
    , m_options(options)
{
}

void SyncSubscription::start()
{
    stop();
    m_pollScope = new QObject(this);
    run(++m_generation, m_pollScope);
}

void SyncSubscription::stop()
{
    // Moved before the scope is deleted, so a poll that ends because of the deletion already finds
    // itself out of date.
    ++m_generation;
    m_listening = false;
    delete m_pollScope;
    m_pollScope = nullptr;
}

QCoro::Task<void> SyncSubscription::run(quint64 generation, QPointer<QObject> scope)
{
    const QPointer<SyncSubscription> self(this);
    // A copy in the coroutine, since the subscription may be destroyed during a wait.
    const SyncDatabase database = m_database;
    auto current = database.currentSequence();
    auto since = co_await current;
    if (!self || m_generation != generation)
        co_return;
    if (!since) {
        Q_EMIT failed(since.error());
        co_return;
    }
    m_listening = true;
    QJsonValue position = *since;
    while (true) {
        ++m_pollsInFlight;
        auto polling = database.waitForChanges(position, scope);
        auto changes = co_await polling;
        // This must come before any member is touched. The count goes down before the generation
        // check, or a stopped run would leave isPolling() true.
        if (!self)
            co_return;
        --m_pollsInFlight;
        if (m_generation != generation)
            co_return;
        if (!changes) {
            // Cleared before the signal, so a slot sees the subscription as ended and may call
            // start() again.
            m_listening = false;
            Q_EMIT failed(changes.error());
            co_return;
        }
        position = changes->lastSequence;
        for (const SyncDatabase::ChangeNotice& change : std::as_const(changes->notices)) {
            const auto typeAndName = SyncDocument::splitId(change.documentId);
            if (!typeAndName || typeAndName->first != m_recordType)
                continue;
            // CouchDB revisions begin with a count: "1-ab" is a creation, "12-ab" an update. A
            // record created and edited between two polls shows up only as an update.
            const bool matches = change.deleted ? m_options.firesOnRecordDeletion
                : change.revision.startsWith(QLatin1StringView("1-")) ? m_options.firesOnRecordCreation
                                                                       : m_options.firesOnRecordUpdate;
            if (!matches)
                continue;
            Q_EMIT fired(typeAndName->second);
            // A slot may have stopped, restarted or deleted the subscription.
            if (!self || m_generation != generation)
                co_return;
        }
    }
}

} // namespace velk::sync
