#pragma once

#include <VelkSync/SyncDatabase.h>
#include <VelkSync/TerminalSessionRecord.h>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <chrono>

namespace velk {

// Keeps one session record per terminal in the sync database, so the phone companion lists the
// terminals with their title, status and last lines. Keeps only the newest record of each session and
// writes all waiting records in one batch once a second has passed without a new one. One batch at a
// time: records given while a batch is out wait for the next, and a failed batch goes back to the
// queue (without overtaking a newer record of its session) and is tried again, a second later and then
// twice as long after each failure that follows (at most a minute), for as long as it fails; the
// failure is logged once until the server answers again. GUI thread.
class SessionMirror : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds flushDelay{1000};
    static constexpr std::chrono::milliseconds longestRetryDelay{60'000};
    static constexpr int snapshotLineCount = 50;

    explicit SessionMirror(sync::SyncDatabase database, QObject* parent = nullptr);

    // Queues the session's record, replacing one of the same session not yet sent.
    void upsert(const QUuid& sessionId, const QString& title, const QString& status, const QStringList& previewLines);

    bool hasPending() const { return !m_pending.isEmpty(); }
    bool isFlushScheduled() const { return m_debounce.isActive(); }
    bool isFlushing() const { return m_flushing; }

Q_SIGNALS:
    // A batch was saved: the server answers.
    void reachedServer();

private:
    // When the mirror first got the session in this run: its record's creation time.
    QDateTime createdAt(const QUuid& sessionId, const QDateTime& now);
    void scheduleFlush();
    static std::chrono::milliseconds retryDelay(int failedFlushes);
    QCoro::Task<void> flush();

    sync::SyncDatabase m_database;
    QHash<QUuid, sync::TerminalSessionRecord> m_pending;
    // The order sessions were queued in, so a batch goes out in that order.
    QList<QUuid> m_pendingOrder;
    QHash<QUuid, QDateTime> m_firstSeen;
    QTimer m_debounce;
    bool m_flushing = false;
    // The quiet second ended while a batch was out: the next goes as soon as it is back.
    bool m_flushWhenDone = false;
    // Batches that failed in a row: the server is away while this is not zero.
    int m_failedFlushes = 0;
};

} // namespace velk
