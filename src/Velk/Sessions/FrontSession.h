#pragma once

#include <QObject>
#include <QPointer>

namespace velk {

class TerminalSession;

// The terminal the user is looking at: the one shown in the window that came to the front last, as
// long as that window shows it. The window reports what it shows on coming to the front and again
// whenever that changes; none while it shows the triage view, a browser or the welcome tab, or is
// minimised or off screen. Raising attention skips that terminal while Velk is the active
// application. GUI thread.
class FrontSession {
public:
    static TerminalSession* activeSession() { return state().session; }
    // Sets the terminal in sight with no window behind it (tests).
    static void setActiveSession(TerminalSession* session);
    // The window came to the front, showing `shown` (none when it shows no terminal to the user).
    static void windowCameToFront(const QObject& window, TerminalSession* shown);
    // What a window shows changed; counts only for the window in front.
    static void windowShows(const QObject& window, TerminalSession* shown);

private:
    // A question held back while the user watched its terminal is theirs to see once they look away.
    static void show(TerminalSession* shown);
    struct State {
        QPointer<const QObject> window;
        QPointer<TerminalSession> session;
    };
    static State& state()
    {
        static State front;
        return front;
    }
};

} // namespace velk
