#pragma once

#include <VelkSupport/Expected.h>
#include <VelkSync/SyncAccount.h>
#include <VelkSync/SyncError.h>
#include <VelkSync/SyncRecord.h>
#include <VelkSync/SyncTransport.h>

#include <QJsonValue>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

namespace velk::sync {

// The record zone of one account: a database on a CouchDB server. Every operation is a coroutine on the
// calling thread's event loop that fails with a SyncError; none retries. A record with encrypted values
// is refused, unsent, when the account has no sync key. A handle is a plain value and
// may be copied; an operation in flight keeps its own copy.
class SyncDatabase {
public:
    // One round of the change feed.
    struct ChangesRound {
        QList<SyncRecord> changed;
        // Name and record type of each deleted record, in the order the server listed them.
        QList<std::pair<QString, QString>> deleted;
        // The server's sequence after this round: the token to ask from next time.
        QJsonValue newToken;
        bool moreComing = false;
    };

    // That a document changed, without its content.
    struct ChangeNotice {
        QString documentId;
        QString revision;
        bool deleted = false;
    };
    struct ChangeNotices {
        QList<ChangeNotice> notices;
        QJsonValue lastSequence;
    };

    explicit SyncDatabase(SyncAccount account, SyncTransport::TimeLimits limits = {});

    const SyncAccount& account() const { return m_account; }

    // The capability check: the account is set up and its server answers with this login.
    QCoro::Task<Expected<void, SyncError>> probe() const;
    // Creates the database; one that exists already is success.
    QCoro::Task<Expected<void, SyncError>> ensureZone() const;
    // Saves one record as it stands: without a change tag it must be new, with one it must still be the
    // server's current revision; otherwise serverRecordChanged. Returns the record with its new tag.
    QCoro::Task<Expected<SyncRecord, SyncError>> save(SyncRecord record) const;
    // Saves records whatever the server holds, writing only the fields each record carries over the
    // stored ones (sealed fields one by one). A record that could not be saved makes it a partialFailure
    // naming the records; the others are saved.
    QCoro::Task<Expected<void, SyncError>> saveRecords(QList<SyncRecord> records) const;
    // unknownItem when there is no such record; a record whose sealed fields do not open is an error too.
    QCoro::Task<Expected<SyncRecord, SyncError>> fetch(QString recordType, QString recordName) const;
    // Changes after `token` (from the beginning without one), at most `limit` of them. A token the server
    // does not know (malformed, or past the database's own sequence, as after the database was made
    // anew) is changeTokenExpired. A changed record that cannot be read is logged and left out.
    QCoro::Task<Expected<ChangesRound, SyncError>> fetchChangesRound(std::optional<QJsonValue> token,
                                                                     int limit) const;

    // The database's sequence now: where a subscription starts listening.
    QCoro::Task<Expected<QJsonValue, SyncError>> currentSequence() const;
    // Waits on the server until something changes after `since` (a long poll the server keeps alive
    // with blank lines), then names what changed. Destroying `scope` gives up the wait.
    QCoro::Task<Expected<ChangeNotices, SyncError>> waitForChanges(QJsonValue since, QPointer<QObject> scope = {}) const;

private:
    QString databasePath() const;
    QString documentPath(const QString& documentId) const;

    SyncAccount m_account;
    SyncTransport::TimeLimits m_limits;
};

} // namespace velk::sync
