/*
 * Ties a bell button to its session's monitoring policy. The button keeps no state of its own:
 * showState and the click handler both derive it afresh from the policy. A press only asks the
 * session for the change; the new look follows when the policy store reports it.
 */
#include "MonitoringToggleButton.h"

#include "MonitoringToggleState.h"

#include <Velk/AgentChannel/MonitoringPolicyStore.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Shell/Palette.h>

namespace velk {

namespace {

MonitoringToggleState stateOf(const TerminalSession& session)
{
    const MonitoringPolicyStore* store = session.monitoringPolicyStore();
    return MonitoringToggleState::forPolicy(store ? store->policy(session.id()) : sync::MonitoringPolicy::defaultPolicy);
}

} // namespace

MonitoringToggleButton::MonitoringToggleButton(TerminalSession& session, QWidget* parent)
    : GlassButton(GlassButton::symbolLook(GlassButton::glass(GlassShape::circle()), QSize(side, side), 11, QFont::Medium,
                                         &Palette::textSecondary()),
                  parent)
    , m_session(&session)
{
    // Without a store the state rests on the constant default policy, so there is no change to
    // listen for.
    if (MonitoringPolicyStore* store = session.monitoringPolicyStore()) {
        connect(store, &MonitoringPolicyStore::overridesChanged, this, &MonitoringToggleButton::showState);
        connect(store, &MonitoringPolicyStore::userDefaultChanged, this, &MonitoringToggleButton::showState);
    }
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The session may be destroyed before the button, which leaves m_session null and the
        // press without effect.
        if (m_session)
            m_session->setMonitoring(stateOf(*m_session).pressTurnsOn());
    });
    showState();
}

void MonitoringToggleButton::showState()
{
    if (!m_session)
        return;
    const MonitoringToggleState state = stateOf(*m_session);
    setSymbol(state.symbolName());
    setColour(state.monitoringOn ? Palette::textSecondary() : Palette::attention());
    setToolTip(state.helpText());
}

} // namespace velk
