/*
 * Finds a session by id and hands it back only if its current signal has the expected id; an
 * unknown session yields nullptr silently.
 */
#include "WaitingSession.h"

#include "Log.h"

#include <Velk/Sessions/SessionStore.h>
#include <Velk/Sessions/TerminalSession.h>

using namespace Qt::StringLiterals;

namespace velk {

TerminalSession* waitingSession(const SessionStore* sessions, const QUuid& sessionId, const QUuid& signalId,
                                const QString& answer)
{
    TerminalSession* session = sessions ? sessions->session(sessionId) : nullptr;
    if (!session)
        return nullptr;
    const std::optional<AttentionSignal>& signal = session->attentionSignal();
    // A newer signal in the same session has another id, so it fails here too.
    if (!signal || signal->id != signalId) {
        qCInfo(lcAttention).noquote()
            << u"%1 dropped: %2 no longer waits on that question"_s.arg(answer, session->title());
        return nullptr;
    }
    return session;
}

} // namespace velk
