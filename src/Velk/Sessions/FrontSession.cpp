#include "FrontSession.h"

#include "TerminalSession.h"

#include <QTimer>

namespace velk {

void FrontSession::setActiveSession(TerminalSession* session)
{
    state().window = nullptr;
    show(session);
}

void FrontSession::windowCameToFront(const QObject& window, TerminalSession* shown)
{
    state().window = &window;
    show(shown);
}

void FrontSession::windowShows(const QObject& window, TerminalSession* shown)
{
    if (state().window == &window)
        show(shown);
}

void FrontSession::show(TerminalSession* shown)
{
    const QPointer<TerminalSession> before = state().session;
    state().session = shown;
    if (!before || before == shown)
        return;
    // After the caller has finished switching, so the terminal sees itself out of sight.
    QTimer::singleShot(0, before, [before] {
        if (before)
            before->lookAgain();
    });
}

} // namespace velk
