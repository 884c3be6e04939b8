#pragma once

#include <VelkSync/AnswerRecord.h>
#include <VelkSync/AttentionPromptRecord.h>
#include <VelkSync/ChangeTokenStore.h>
#include <VelkSync/SyncDatabase.h>

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <chrono>

namespace velk {

class PromptPublisher;
class SessionStore;

namespace sync {
class SyncSubscription;
}

// Brings the answers given on the phone back to the terminals while Velk runs: reads the database's
// changes since the stored position, and for each new answer types its text into the terminal whose
// prompt it answers, when that terminal still waits on that very prompt, and marks the prompt resolved
// by the phone ("ios"), or by the end of its session when the session is gone. A pass runs at the
// start, whenever the server reports a new answer, and every few seconds besides, one pass at a time.
// The stored position moves past an answer only once it was handled: a failure that may pass (the
// network, a busy server) ends the pass, and the next one takes the answer up again. GUI thread.
class AnswerSubscriber : public QObject {
    Q_OBJECT
public:
    static constexpr auto tokenKey = "VelkZone.changeToken.mac";
    static constexpr auto subscriptionID = "mac.answer.create";
    static constexpr std::chrono::milliseconds pollInterval{5000};
    static constexpr int roundSize = 200;

    AnswerSubscriber(sync::SyncDatabase database, SessionStore& sessions, PromptPublisher& publisher,
                     QObject* parent = nullptr);
    ~AnswerSubscriber() override;

    // Starts following the answers.
    void start();
    // A pass now, or one more once the running one has ended.
    void pump();
    bool isPumping() const { return m_pumping; }

Q_SIGNALS:
    // A pass went through: the server answers.
    void reachedServer();
    // The server answers that the database is not there.
    void databaseMissing();

private:
    enum class Outcome { handled, tryAgain };

    QCoro::Task<void> runPasses();
    QCoro::Task<Outcome> pass();
    QCoro::Task<Outcome> handle(sync::AnswerRecord answer);
    QCoro::Task<Outcome> resolve(sync::SyncRecord prompt, sync::AttentionPromptRecord::ResolvedBy by);
    void subscriptionFailed(const sync::SyncError& error);

    sync::SyncDatabase m_database;
    QPointer<SessionStore> m_sessions;
    QPointer<PromptPublisher> m_publisher;
    sync::ChangeTokenStore m_tokens;
    // Answers handled in this run; an answer is added once it was handled, never before.
    QSet<QUuid> m_seenAnswerIds;
    sync::SyncSubscription* m_subscription = nullptr;
    QTimer m_poll;
    QTimer m_resubscribe;
    bool m_pumping = false;
    bool m_pumpAgain = false;
};

} // namespace velk
