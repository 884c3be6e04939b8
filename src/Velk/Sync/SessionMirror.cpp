#include "SessionMirror.h"

#include <VelkSync/Log.h>

#include <QPointer>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace velk {

SessionMirror::SessionMirror(sync::SyncDatabase database, QObject* parent)
    : QObject(parent)
    , m_database(std::move(database))
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(flushDelay);
    connect(&m_debounce, &QTimer::timeout, this, [this] { flush(); });
}

void SessionMirror::upsert(const QUuid& sessionId, const QString& title, const QString& status,
                           const QStringList& previewLines)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    sync::TerminalSessionRecord record;
    record.sessionId = sessionId;
    record.title = title;
    record.status = status;
    record.createdAt = createdAt(sessionId, now);
    record.updatedAt = now;
    record.snapshotLines = previewLines.mid(std::max<qsizetype>(0, previewLines.size() - snapshotLineCount)).join(u'\n');
    record.snapshotUpdatedAt = now;
    if (!m_pending.contains(sessionId))
        m_pendingOrder.append(sessionId);
    m_pending.insert(sessionId, record);
    scheduleFlush();
}

QDateTime SessionMirror::createdAt(const QUuid& sessionId, const QDateTime& now)
{
    const auto found = m_firstSeen.constFind(sessionId);
    if (found != m_firstSeen.cend())
        return *found;
    m_firstSeen.insert(sessionId, now);
    return now;
}

void SessionMirror::scheduleFlush()
{
    if (m_failedFlushes == 0) {
        m_debounce.start(flushDelay);
        return;
    }
    // While the server does not answer, a new record waits for the next try instead of hastening it:
    // the one under way schedules the next when it fails.
    if (!m_flushing && !m_debounce.isActive())
        m_debounce.start(retryDelay(m_failedFlushes));
}

std::chrono::milliseconds SessionMirror::retryDelay(int failedFlushes)
{
    // One second after the first failure, then twice as long after each one that follows.
    const int doublings = std::min(failedFlushes - 1, 6);
    return std::min(flushDelay * (1 << std::max(doublings, 0)), longestRetryDelay);
}

QCoro::Task<void> SessionMirror::flush()
{
    if (m_flushing) {
        m_flushWhenDone = true;
        co_return;
    }
    if (m_pending.isEmpty())
        co_return;
    QList<sync::TerminalSessionRecord> batch;
    QList<sync::SyncRecord> records;
    for (const QUuid& sessionId : std::as_const(m_pendingOrder)) {
        batch.append(m_pending.value(sessionId));
        records.append(batch.last().toSyncRecord());
    }
    m_pending.clear();
    m_pendingOrder.clear();

    const QPointer<SessionMirror> self(this);
    m_flushing = true;
    const sync::SyncDatabase database = m_database;
    auto saving = database.saveRecords(records);
    const auto saved = co_await saving;
    if (!self)
        co_return;
    m_flushing = false;
    if (!saved) {
        // Said once while the server is away, with the application's tag, not at every try.
        if (m_failedFlushes++ == 0)
            qCWarning(sync::lcSync).noquote() << u"SessionMirror flush failed: "_s + saved.error().message +
                                                     u" (trying again less and less often until the server answers)"_s;
        // Only one batch is ever out, so nothing newer than a failed record has reached the server;
        // one queued since is newer still and goes instead.
        for (const sync::TerminalSessionRecord& record : std::as_const(batch)) {
            if (m_pending.contains(record.sessionId))
                continue;
            m_pending.insert(record.sessionId, record);
            m_pendingOrder.append(record.sessionId);
        }
        m_flushWhenDone = false;
        scheduleFlush();
        co_return;
    }
    if (std::exchange(m_failedFlushes, 0) > 0)
        qCInfo(sync::lcSync) << "SessionMirror: the sync server answers again";
    Q_EMIT reachedServer();
    if (!self)
        co_return;
    if (std::exchange(m_flushWhenDone, false) && !m_debounce.isActive())
        flush();
    else if (!m_pending.isEmpty() && !m_debounce.isActive())
        scheduleFlush();
}

} // namespace velk
