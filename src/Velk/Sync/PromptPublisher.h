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
// written never leaves that prompt open on the phone. What fails while the server cannot be reached
// (a save, a resolution) is logged and owed: `retryOwed`, called once the server answers again, saves
// the prompts whose questions still wait, under the prompt id they were first sent with (so the
// server never holds one twice), and resolves those that ended meanwhile. GUI thread.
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

    // Writes the signal's prompt unless the signal has one already; one it has takes the signal's
    // choices when they changed.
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

    // The server answered again: what failed while it could not be reached is done now.
    void retryOwed();
    // Prompts or resolutions wait for the server to answer again.
    bool owesAnything() const;

    // Saves or resolutions are under way.
    bool isBusy() const { return m_inFlight.any(); }

private:
    enum class State { saving, unsent, saved };
    struct Prompt {
        sync::AttentionPromptRecord record;
        State state = State::saving;
        // Asked for while the prompt was still being saved.
        std::optional<ResolvedBy> resolveWhenSaved;
        // Its signal's choices changed while it was being saved.
        bool choicesChanged = false;
    };
    struct OwedResolution {
        ResolvedBy by;
        // Its save failed: the server may never have stored it, and then there is nothing to resolve.
        bool maybeUnsent = false;
    };

    QCoro::Task<void> save(QUuid signalId);
    // Writes the prompt's choices over the stored prompt while it is open.
    QCoro::Task<void> saveChoices(QUuid signalId);
    QCoro::Task<void> markResolved(QUuid promptId, OwedResolution resolution);

    sync::SyncDatabase m_database;
    // By the id of the local signal.
    QHash<QUuid, Prompt> m_prompts;
    // By prompt id: resolutions that could not reach the server.
    QHash<QUuid, OwedResolution> m_owedResolutions;
    InFlightCount m_inFlight;
};

} // namespace velk
