#pragma once

#include <Velk/Sessions/AgentCatalog.h>

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace velk {

class WelcomeTabModel;
class WindowSessionModel;

// The last welcome page: a card for each agent found on this computer, then Terminal and Browser;
// a card opens its tab and ends the tour. While nothing has been found yet it says it is scanning;
// with no agent found it suggests two worth trying.
class WelcomeAgentsStep : public QWidget {
    Q_OBJECT

public:
    WelcomeAgentsStep(WindowSessionModel& window, WelcomeTabModel& model, QWidget* parent = nullptr);

    // Looks for the catalog's tools off the GUI thread and stores what it finds in the welcome
    // model; the cards already shown stay until the new list replaces them.
    void scanForAgents();

private:
    void showBody();

    WindowSessionModel& m_window;
    QPointer<WelcomeTabModel> m_model;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_layout = nullptr;
};

} // namespace velk
