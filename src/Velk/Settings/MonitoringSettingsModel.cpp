/*
 * Edits the store's default monitoring policy and words the footer that explains it. Each setter
 * reads the whole default, changes one field and writes it back. The setters emit nothing
 * themselves: news of a change comes back through the store's signal, whoever made it.
 */
#include "MonitoringSettingsModel.h"

#include <Velk/AgentChannel/MonitoringPolicyStore.h>

using namespace Qt::StringLiterals;

namespace velk {

using sync::MonitoringMode;
using sync::MonitoringPolicy;

MonitoringSettingsModel::MonitoringSettingsModel(MonitoringPolicyStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
{
    // Relays the store's signal directly, so a view needs to listen only to this model.
    connect(&m_store, &MonitoringPolicyStore::userDefaultChanged, this, &MonitoringSettingsModel::changed);
}

MonitoringPolicy MonitoringSettingsModel::userDefault() const
{
    return m_store.userDefault();
}

void MonitoringSettingsModel::setMode(MonitoringMode mode)
{
    // A copy of the full policy keeps the other fields: {notifyOnly, true, false} set to off is
    // handed over as {off, true, false}.
    MonitoringPolicy policy = userDefault();
    policy.mode = mode;
    m_store.setUserDefault(policy);
}

void MonitoringSettingsModel::setLLMEnabled(bool on)
{
    MonitoringPolicy policy = userDefault();
    policy.llmEnabled = on;
    m_store.setUserDefault(policy);
}

void MonitoringSettingsModel::setCLIEnabled(bool on)
{
    MonitoringPolicy policy = userDefault();
    policy.cliEnabled = on;
    m_store.setUserDefault(policy);
}

bool MonitoringSettingsModel::switchesEnabled() const
{
    return userDefault().mode != MonitoringMode::off;
}

QString MonitoringSettingsModel::footer() const
{
    switch (userDefault().mode) {
    case MonitoringMode::off:
        return u"Velk will not raise attention or surface cards by default. Individual terminals can still be turned on."_s;
    case MonitoringMode::notifyOnly:
        return u"LLM detection raises attention pings from terminal output. Agent CLI signals enable velk notify."_s;
    case MonitoringMode::handleQuestions:
        return u"LLM detection fishes questions and options out of the terminal stream. Agent CLI signals enable velk ask."_s;
    }
    // Reached only by a value outside the enumeration, which leaves the footer empty.
    return {};
}

} // namespace velk
