#pragma once

#include <QMenu>
#include <QUuid>

namespace velk {

class MonitoringPolicyStore;

// The "Triage" submenu of a terminal's menus: its items are built from the terminal's policy each
// time the menu opens, so they always show what the store holds.
class MonitoringMenu : public QMenu {
    Q_OBJECT
public:
    MonitoringMenu(MonitoringPolicyStore& store, const QUuid& sessionID, QWidget* parent = nullptr);

private:
    void rebuild();

    MonitoringPolicyStore& m_store;
    QUuid m_sessionID;
};

} // namespace velk
