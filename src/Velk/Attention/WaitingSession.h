#pragma once

#include <QString>
#include <QUuid>

namespace velk {

class SessionStore;
class TerminalSession;

// The one rule for an answer given away from the terminal (a notification, the phone): it is typed
// only while the terminal still waits on the very question it was given for, since anything else it
// typed would land in whatever the terminal shows now. Returns that session; otherwise none, and the
// answer is dropped with a line naming `answer` (never its text).
TerminalSession* waitingSession(const SessionStore* sessions, const QUuid& sessionId, const QUuid& signalId,
                                const QString& answer);

} // namespace velk
