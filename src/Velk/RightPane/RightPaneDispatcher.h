#pragma once

#include <QCoro/QCoroTask>

#include <QPointer>

namespace velk {

class TerminalSession;
struct VelkAskRequest;

// Runs an agent's "browse.", "md." or "diagram." request against the panes of its terminal: the
// terminal's browser and diagram panes, and the Markdown viewer of the first window that holds the
// terminal (else of the active window). Writes exactly one reply into the run folder, an answer or
// an error, also when the request cannot be parsed or the terminal closes while a read waits for
// its page. Keeps no state; requests waiting for a page do not hold back others. GUI thread.
QCoro::Task<> dispatchRightPaneRequest(VelkAskRequest request, QPointer<TerminalSession> session);

// Starts dispatchRightPaneRequest() from the event loop once the caller has returned, so that the
// request watcher's scan is never entered again from inside a pane operation.
void rightPaneDispatchTask(const VelkAskRequest& request, TerminalSession& session);

} // namespace velk
