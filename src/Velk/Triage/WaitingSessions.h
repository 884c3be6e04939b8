#pragma once

#include <Velk/Detection/AttentionSignal.h>
#include <VelkSync/MonitoringPolicy.h>

#include <QDateTime>
#include <QList>
#include <QUuid>

#include <optional>

namespace velk {

class TerminalSession;

// What decides whether and where one terminal is listed on the triage screen.
struct TriageCandidate {
    bool needsAttention = false;
    std::optional<AttentionSignal::Source> signalSource; // none when the session holds no signal
    std::optional<QDateTime> attentionRaisedAt;
    sync::MonitoringPolicy policy; // the terminal's effective policy
};

// The positions of the listed candidates, oldest raise first. A detected signal is listed only while
// detection from output is on for its terminal; agent-tool signals and sessions without a signal
// always are. Sessions without a raise time come first; ties keep tab order.
QList<int> waitingOrder(const QList<TriageCandidate>& candidates);

// The window's terminals in tab order, filtered and sorted as above.
QList<TerminalSession*> waitingSessions(const QList<TerminalSession*>& sessions);

} // namespace velk
