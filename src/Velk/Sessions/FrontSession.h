#pragma once

#include <QPointer>

namespace velk {

class TerminalSession;

// The terminal the user is looking at: the one shown in the window that came to the front last.
// The window that shows a terminal records it here; raising attention skips that terminal while
// Velk is the active application.
class FrontSession {
public:
    static TerminalSession* activeSession() { return current(); }
    static void setActiveSession(TerminalSession* session) { current() = session; }

private:
    static QPointer<TerminalSession>& current()
    {
        static QPointer<TerminalSession> session;
        return session;
    }
};

} // namespace velk
