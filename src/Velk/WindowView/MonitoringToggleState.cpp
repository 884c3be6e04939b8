/*
 * Reduces a monitoring policy to one flag, from which the bell's symbol, text and press follow.
 * The help text names what a press will do, not the present state.
 */
#include "MonitoringToggleState.h"

using namespace Qt::StringLiterals;

namespace velk {

MonitoringToggleState MonitoringToggleState::forPolicy(const sync::MonitoringPolicy& policy)
{
    return {policy.mode != sync::MonitoringMode::off};
}

QString MonitoringToggleState::symbolName() const
{
    return monitoringOn ? u"bell.fill"_s : u"bell.slash"_s;
}

QString MonitoringToggleState::helpText() const
{
    return monitoringOn ? u"Mute triage assistant for this terminal"_s : u"Resume triage assistant for this terminal"_s;
}

} // namespace velk
