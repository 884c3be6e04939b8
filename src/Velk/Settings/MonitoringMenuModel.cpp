/*
 * Turns the submenu's choices into reads and writes of one session's policy in the store. The
 * queries go through effective(), and each switch or mode change copies that effective policy,
 * replaces one field and hands it to store(). Nothing is cached, so each call sees the store's
 * present state.
 */
#include "MonitoringMenuModel.h"

#include <Velk/AgentChannel/MonitoringPolicyStore.h>

namespace velk {

using sync::MonitoringMode;
using sync::MonitoringPolicy;

MonitoringMenuModel::MonitoringMenuModel(MonitoringPolicyStore& store, const QUuid& sessionID)
    : m_store(store)
    , m_sessionID(sessionID)
{
}

MonitoringPolicy MonitoringMenuModel::effective() const
{
    return m_store.policy(m_sessionID).effective();
}

bool MonitoringMenuModel::matchDefaultEnabled() const
{
    return m_store.overrides().contains(m_sessionID);
}

bool MonitoringMenuModel::switchesEnabled() const
{
    return effective().mode != MonitoringMode::off;
}

bool MonitoringMenuModel::llmEnabled() const
{
    return effective().llmEnabled;
}

bool MonitoringMenuModel::cliEnabled() const
{
    return effective().cliEnabled;
}

void MonitoringMenuModel::matchUserDefault()
{
    // The override goes first: writeModeFile is given only the session, so the store must already
    // hold the new state.
    m_store.removeOverride(m_sessionID);
    m_store.writeModeFile(m_sessionID);
}

void MonitoringMenuModel::chooseMode(MonitoringMode mode)
{
    // Choosing off and later notifyOnly leaves both switches off, because the override read here
    // was stored with them off.
    const MonitoringPolicy current = effective();
    store(MonitoringPolicy{mode, current.llmEnabled, current.cliEnabled});
}

void MonitoringMenuModel::setLLMEnabled(bool on)
{
    const MonitoringPolicy current = effective();
    store(MonitoringPolicy{current.mode, on, current.cliEnabled});
}

void MonitoringMenuModel::setCLIEnabled(bool on)
{
    const MonitoringPolicy current = effective();
    store(MonitoringPolicy{current.mode, current.llmEnabled, on});
}

// An override whose mode is off is stored with both switches off.
void MonitoringMenuModel::store(const MonitoringPolicy& policy)
{
    m_store.setOverride(m_sessionID, policy.effective());
    m_store.writeModeFile(m_sessionID);
}

} // namespace velk
