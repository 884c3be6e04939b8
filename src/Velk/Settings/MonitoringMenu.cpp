/*
 * Builds the submenu that edits one terminal's monitoring policy. A short-lived
 * MonitoringMenuModel supplies the check marks and enabled states on each rebuild, and choosing an
 * item makes a second model over the same store and session to write the change. The menu itself
 * keeps no copy of the policy.
 */
#include "MonitoringMenu.h"

#include "MonitoringMenuModel.h"
#include "MonitoringModeLabel.h"

#include <Velk/AgentChannel/MonitoringPolicyStore.h>

#include <QPointer>

using namespace Qt::StringLiterals;

namespace velk {

MonitoringMenu::MonitoringMenu(MonitoringPolicyStore& store, const QUuid& sessionID, QWidget* parent)
    : QMenu(u"Triage"_s, parent)
    , m_store(store)
    , m_sessionID(sessionID)
{
    rebuild();
    connect(this, &QMenu::aboutToShow, this, &MonitoringMenu::rebuild);
}

void MonitoringMenu::rebuild()
{
    // Deletes the actions of the previous build along with their connections, so items don't pile
    // up from one opening to the next.
    clear();
    const MonitoringMenuModel model(m_store, m_sessionID);
    QPointer<MonitoringPolicyStore> store(&m_store);
    const QUuid id = m_sessionID;
    // The store may go before a menu that is still open.
    auto act = [store, id](auto change) {
        // The model is made when the item is chosen, so a change starts from the policy held at
        // that moment.
        return [store, id, change] {
            if (store) {
                MonitoringMenuModel model(*store, id);
                change(model);
            }
        };
    };
    addAction(u"Match user default"_s, this, act([](MonitoringMenuModel& m) { m.matchUserDefault(); }))
        ->setEnabled(model.matchDefaultEnabled());
    addSeparator();
    for (const sync::MonitoringMode mode : sync::allMonitoringModes)
        addAction(monitoringModeLabel(mode), this, act([mode](MonitoringMenuModel& m) { m.chooseMode(mode); }));
    addSeparator();
    QAction* llm = addAction(u"LLM detection"_s);
    llm->setCheckable(true);
    llm->setChecked(model.llmEnabled());
    llm->setEnabled(model.switchesEnabled());
    // The new state arrives only with the signal, so the closure is built and called on the spot.
    connect(llm, &QAction::triggered, this, [act](bool on) { act([on](MonitoringMenuModel& m) { m.setLLMEnabled(on); })(); });
    QAction* cli = addAction(u"Agent CLI signals"_s);
    cli->setCheckable(true);
    cli->setChecked(model.cliEnabled());
    cli->setEnabled(model.switchesEnabled());
    connect(cli, &QAction::triggered, this, [act](bool on) { act([on](MonitoringMenuModel& m) { m.setCLIEnabled(on); })(); });
}

} // namespace velk
