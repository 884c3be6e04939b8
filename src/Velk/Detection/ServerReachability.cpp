/*
 * Stores the new state before announcing it, so listeners to either signal read the current value.
 */
#include "ServerReachability.h"

namespace velk {

void ServerReachability::recordFailure()
{
    set(false);
}

void ServerReachability::recordProbe(bool reachable)
{
    set(reachable);
    // Sent even when nothing changed.
    Q_EMIT probed(reachable);
}

void ServerReachability::set(bool reachable)
{
    if (reachable == m_reachable)
        return;
    m_reachable = reachable;
    Q_EMIT changed(reachable);
}

} // namespace velk
