/*
 * Picks the terminals that wait for the user and puts them in the order they are listed. Each
 * session is first reduced to a plain TriageCandidate; filter and sort work on those alone and
 * answer with positions, which are then mapped back to the session pointers. The candidates must
 * therefore match the given sessions index for index.
 */
#include "WaitingSessions.h"

#include <Velk/AgentChannel/MonitoringPolicyStore.h>
#include <Velk/Sessions/TerminalSession.h>

#include <algorithm>

namespace velk {

namespace {

bool isListed(const TriageCandidate& candidate)
{
    if (!candidate.needsAttention)
        return false;
    if (!candidate.signalSource || *candidate.signalSource == AttentionSignal::Source::explicitRequest)
        return true;
    // Only a signal from another source than an explicit request gets here, and it needs both
    // settings: a mode other than off and llmEnabled.
    return candidate.policy.mode != sync::MonitoringMode::off && candidate.policy.llmEnabled;
}

TriageCandidate candidateOf(const TerminalSession& session)
{
    const MonitoringPolicyStore* store = session.monitoringPolicyStore();
    std::optional<AttentionSignal::Source> source;
    if (session.attentionSignal())
        source = session.attentionSignal()->source;
    // A session without a policy store is judged by the default policy.
    return {session.needsAttention(), source, session.attentionRaisedAt(),
        store ? store->policy(session.id()) : sync::MonitoringPolicy::defaultPolicy};
}

} // namespace

QList<int> waitingOrder(const QList<TriageCandidate>& candidates)
{
    QList<int> order;
    for (int i = 0; i < candidates.size(); ++i) {
        if (isListed(candidates.at(i)))
            order.append(i);
    }
    // A missing raise time sorts before every real one.
    const auto earlier = [&](int a, int b) {
        const auto& left = candidates.at(a).attentionRaisedAt;
        const auto& right = candidates.at(b).attentionRaisedAt;
        // Nothing sorts before a missing time, so two missing ones compare equal and the stable
        // sort keeps their input order.
        if (!right)
            return false;
        return !left || *left < *right;
    };
    std::stable_sort(order.begin(), order.end(), earlier);
    return order;
}

QList<TerminalSession*> waitingSessions(const QList<TerminalSession*>& sessions)
{
    QList<TriageCandidate> candidates;
    candidates.reserve(sessions.size());
    for (const TerminalSession* session : sessions)
        candidates.append(candidateOf(*session));
    QList<TerminalSession*> listed;
    for (int position : waitingOrder(candidates))
        listed.append(sessions.at(position));
    return listed;
}

} // namespace velk
