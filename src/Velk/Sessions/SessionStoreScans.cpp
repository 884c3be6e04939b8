// Keeping each terminal's server role and running agent up to date from its process tree. Scans
// run on the detector's thread, one at a time; everything they change is written here, on the GUI
// thread, once the detector answers. A role outlives its last sighting by 10 s and an agent by
// 5 s, so a scan that misses a process for a moment changes nothing.
#include "SessionStore.h"

#include "SessionWatch.h"
#include "TerminalSession.h"
#include "VelkTerminalView.h"

#include <VelkDetect/Classifier.h>
#include <VelkSupport/AfterFinished.h>

#include <algorithm>
#include <limits>

using namespace std::chrono_literals;

namespace velk {

namespace {

constexpr auto agentRecheckMargin = 500ms;
constexpr auto settleRescanDelay = 1s;
// A listener that matches no rule counts as a server from this age on; the follow-up scan comes
// one second after that.
constexpr int listenerServerAge = int(detect::Classifier::minimumListenerAgeSeconds);

std::chrono::milliseconds since(const std::optional<QDateTime>& then)
{
    if (!then)
        return std::chrono::milliseconds::max();
    return std::chrono::milliseconds(then->msecsTo(TerminalSession::now()));
}

} // namespace

QFuture<void> SessionStore::scanSession(TerminalSession& session)
{
    const auto pid = qint32(session.terminalView().terminal().pty().processId());
    const QUuid id = session.id();
    return afterFinished(m_detector->scan(pid), this, [this, id](const ServerDetector::ScanResult& result) {
        // A session closed while the detector worked gets nothing.
        if (TerminalSession* current = this->session(id))
            applyScan(*current, result);
    });
}

void SessionStore::applyScan(TerminalSession& session, const ServerDetector::ScanResult& result)
{
    updateRunningAgent(result.agent, session);
    if (result.role) {
        session.setDetectedRole(result.role);
        session.setLastBackgroundDetectedAt(TerminalSession::now());
        ensureSlowTick();
    } else {
        if (since(session.lastBackgroundDetectedAt()) >= backgroundExitDebounce) {
            session.setDetectedRole(std::nullopt);
            clearSlowTickWhenNoRoleLeft();
        }
        scheduleRescan(session, result.youngestUnclassifiedListenerAge);
    }
    rescanUntilSettled(session, result.tree);
}

void SessionStore::rescanUntilSettled(TerminalSession& session, const QStringList& tree)
{
    // A scan can catch the shell between its fork and the exec of `tail -f` or a quiet server, and
    // such a program may never change the screen again: while the tree still moves, look again.
    SessionWatch* entry = watch(session.id());
    if (!entry || tree == entry->lastScannedTree)
        return;
    entry->lastScannedTree = tree;
    if (!entry->scanTask.isActive() || entry->scanTask.remainingTimeAsDuration() > settleRescanDelay)
        entry->scanTask.start(settleRescanDelay);
}

void SessionStore::restartScan(TerminalSession& session)
{
    if (SessionWatch* entry = watch(session.id()))
        entry->scanTask.stop();
    scanSession(session);
}

void SessionStore::updateRunningAgent(std::optional<detect::AgentKind> agent, TerminalSession& session)
{
    SessionWatch* entry = watch(session.id());
    if (entry)
        entry->agentClearTask.stop();
    if (agent) {
        session.setRunningAgent(*agent, TerminalSession::now());
        return;
    }
    if (!session.runningAgent())
        return;
    const std::chrono::milliseconds elapsed = since(session.agentDetectedAt());
    if (elapsed >= agentExitDebounce) {
        session.clearRunningAgent();
        return;
    }
    // The agent stays shown until a scan after its debounce misses it too.
    if (entry)
        entry->agentClearTask.start(agentExitDebounce - elapsed + agentRecheckMargin);
}

void SessionStore::scheduleRescan(TerminalSession& session, std::optional<int> youngestAge)
{
    if (!youngestAge)
        return;
    int delay = (listenerServerAge - *youngestAge) + 1;
    if (delay < 2)
        delay = 1;
    if (SessionWatch* entry = watch(session.id()))
        entry->scanTask.start(std::chrono::seconds(delay));
}

void SessionStore::ensureSlowTick()
{
    if (m_slowTickRunning)
        return;
    m_slowTickRunning = true;
    ++m_slowTickGeneration;
    m_slowTick.start();
}

QList<QUuid> SessionStore::sessionsWithRole() const
{
    QList<QUuid> withRole;
    for (const auto& session : m_sessions) {
        if (session->detectedRole())
            withRole.append(session->id());
    }
    return withRole;
}

void SessionStore::slowTick()
{
    scanInTurn(sessionsWithRole(), 0, {});
}

void SessionStore::runSlowTick(quint64 generation)
{
    // The next wait starts once this round has answered, and only if nobody stopped the tick meanwhile.
    scanInTurn(sessionsWithRole(), 0, [this, generation] {
        if (m_slowTickRunning && generation == m_slowTickGeneration)
            m_slowTick.start();
    });
}

void SessionStore::scanInTurn(QList<QUuid> ids, qsizetype next, std::function<void()> done)
{
    while (next < ids.size() && !session(ids[next]))
        ++next;
    if (next == ids.size()) {
        if (done)
            done();
        return;
    }
    afterFinished(scanSession(*session(ids[next])), this, [this, ids, next, done = std::move(done)]() mutable {
        scanInTurn(std::move(ids), next + 1, std::move(done));
    });
}

void SessionStore::clearSlowTickWhenNoRoleLeft()
{
    const bool anyRole = std::any_of(m_sessions.begin(), m_sessions.end(),
                                     [](const auto& session) { return session->detectedRole().has_value(); });
    if (!anyRole)
        stopSlowTick();
}

void SessionStore::stopSlowTick()
{
    m_slowTickRunning = false;
    ++m_slowTickGeneration;
    m_slowTick.stop();
}

} // namespace velk
