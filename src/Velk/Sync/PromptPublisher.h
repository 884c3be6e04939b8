#pragma once

#include "InFlightCount.h"

#include <Velk/Detection/AttentionSignal.h>
#include <VelkSync/AttentionPromptRecord.h>
#include <VelkSync/SyncDatabase.h>

#include <QHash>
#include <QObject>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <optional>

namespace velk {

// Puts the questions that terminals wait on into the sync database, where the phone companion reads
// and answers them: one prompt per attention signal, however often the signal is handed over, and
// marks the prompt resolved once the signal has gone away or its session closed. A prompt is resolved
// only after its own save has finished, so a signal that goes away while its prompt is still being
// written never leaves that prompt open on the phone. Failures are logged, never retried. GUI thread.
class PromptPublisher : public QObject {
    Q_OBJECT
public:
    using ResolvedBy = sync::AttentionPromptRecord::ResolvedBy;

    explicit PromptPublisher(sync::SyncDatabase database, QObject* parent = nullptr);

    // The prompt of a signal raised by a session. A password prompt keeps its secret flag whatever
    // program it came from.
    static sync::AttentionPromptRecord promptRecord(const AttentionSignal& signal, const QUuid& sessionId,
                                                    const QUuid& promptId);
    // A prompt as fetched from the server, marked resolved now.
    static sync::SyncRecord resolvedRecord(sync::SyncRecord prompt, ResolvedBy by);

    // Writes the signal's prompt unless the signal has one already.
    void publish(const AttentionSignal& signal, const QUuid& sessionId);
    // The signal went away: its prompt, when it has one, is marked resolved.
    void resolve(const QUuid& signalId, ResolvedBy by = ResolvedBy::mac);
    // The session closed: each of its open prompts is marked "session-ended".
    void resolveSession(const QUuid& sessionId);

    // The signal a prompt of this run stands for, while the prompt is open.
    std::optional<QUuid> signalOf(const QUuid& promptId) const;
    // Another writer resolves the signal's prompt (the phone answered it): the signal going away
    // then resolves nothing here.
    void release(const QUuid& signalId);

    // Saves or resolutions are under way.
    bool isBusy() const { return m_inFlight.any(); }

private:
    struct Prompt {
        QUuid promptId;
        QUuid sessionId;
        bool saving = true;
        // Asked for while the prompt was still being saved.
        std::optional<ResolvedBy> resolveWhenSaved;
    };

    QCoro::Task<void> save(QUuid signalId, sync::AttentionPromptRecord record);
    QCoro::Task<void> markResolved(QUuid promptId, ResolvedBy by);

    sync::SyncDatabase m_database;
    // By the id of the local signal.
    QHash<QUuid, Prompt> m_prompts;
    InFlightCount m_inFlight;
};

} // namespace velk
