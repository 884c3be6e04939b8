#pragma once

#include <Velk/Sessions/AgentCatalog.h>

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace velk {

class WindowSessionModel;

// One launch card of the agents page: what it says, what it shows above its caption, what it opens.
struct WelcomeLaunchRow {
    enum class Action { agent, terminal, browser };

    QString title;
    // The agent's badge image, or empty when the card shows `symbol` instead.
    QString badge;
    QString symbol;
    Action action = Action::terminal;
    std::optional<DetectedAgent> agent;
};

// The agents found, in the order found, then a plain terminal and a browser tab.
QList<WelcomeLaunchRow> welcomeLaunchRows(const QList<DetectedAgent>& agents);
// The cards cut into lines of three, as [first, end) index pairs; a short last line stays short.
QList<std::pair<qsizetype, qsizetype>> welcomeGridLines(qsizetype cardCount);
// The two agents suggested when none is installed.
QList<AgentCatalog::Entry> welcomeSuggestions();
// The command a new terminal runs for the agent: the file that was found, quoted for the shell, so
// a tool found outside the login shell's PATH (~/.bun/bin, a Linuxbrew folder) still starts.
QString welcomeAgentCommand(const DetectedAgent& agent);
// Opens the card's tab, which selects it, then closes the welcome tab; nothing is stored.
void launchWelcomeRow(WindowSessionModel& window, const WelcomeLaunchRow& row);

} // namespace velk
