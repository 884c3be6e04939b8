#pragma once

#include <VelkSync/SyncDatabase.h>

#include <QObject>
#include <QPointer>
#include <QString>

namespace velk::sync {

// A standing question to the server: tell me when a record of this type changes. It long-polls the
// database's change feed from the position it had when the subscription started and reports each
// matching change by record name; it never reads the records themselves (the change feed does that).
// A failed poll ends the subscription with `failed`; the owner decides by RetryDecision whether to
// start it again. Lives on the thread that made it.
class SyncSubscription : public QObject {
    Q_OBJECT
public:
    struct Options {
        bool firesOnRecordCreation = false;
        bool firesOnRecordUpdate = false;
        bool firesOnRecordDeletion = false;
    };

    SyncSubscription(SyncDatabase database, QString recordType, QString subscriptionID, Options options,
                     QObject* parent = nullptr);

    const QString& subscriptionID() const { return m_subscriptionID; }
    // From the start until a failure or stop(): changes made from then on are reported.
    bool isListening() const { return m_listening; }
    // A poll is open on the server; stop() gives it up, and it ends from the event loop.
    bool isPolling() const { return m_pollsInFlight > 0; }

    void start();
    void stop();

Q_SIGNALS:
    void fired(const QString& recordName);
    void failed(const velk::sync::SyncError& error);

private:
    QCoro::Task<void> run(quint64 generation, QPointer<QObject> scope);

    SyncDatabase m_database;
    QString m_recordType;
    QString m_subscriptionID;
    Options m_options;
    bool m_listening = false;
    // Moves on every start and stop, so a poll of an earlier run reports nothing when it ends.
    quint64 m_generation = 0;
    // The running poll's lifetime: deleting it abandons the poll, so a stopped subscription holds no
    // connection open until the server's time-out.
    QObject* m_pollScope = nullptr;
    int m_pollsInFlight = 0;
};

} // namespace velk::sync
