/*
 * Turns the detected agents into the launch cards of the welcome tab and carries out the card that
 * is picked. welcomeLaunchRows builds the cards, welcomeGridLines divides them into lines, and
 * launchWelcomeRow opens the matching tab, using welcomeAgentCommand for an agent. The functions
 * keep no state, so the rows reflect the agent list passed in and must be built again when it
 * changes.
 */
#include "WelcomeLaunchRows.h"

#include <Velk/Windows/WindowSessionModel.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

QString badgeImage(std::optional<detect::AgentKind> kind)
{
    // An agent of no known kind gets an empty badge, which makes its card fall back to the
    // terminal symbol.
    if (!kind)
        return {};
    switch (*kind) {
    case detect::AgentKind::claudeCode:
        return u"agent-claude"_s;
    case detect::AgentKind::codex:
        return u"agent-codex"_s;
    case detect::AgentKind::openCode:
        return u"agent-opencode"_s;
    case detect::AgentKind::cursor:
        return u"agent-cursor"_s;
    }
    return {};
}

} // namespace

QList<WelcomeLaunchRow> welcomeLaunchRows(const QList<DetectedAgent>& agents)
{
    QList<WelcomeLaunchRow> rows;
    for (const DetectedAgent& agent : agents)
        rows.append({agent.displayName, badgeImage(agent.kind), u"terminal"_s, WelcomeLaunchRow::Action::agent, agent});
    rows.append({u"Terminal"_s, {}, u"terminal"_s, WelcomeLaunchRow::Action::terminal, std::nullopt});
    rows.append({u"Browser"_s, {}, u"globe"_s, WelcomeLaunchRow::Action::browser, std::nullopt});
    return rows;
}

QList<std::pair<qsizetype, qsizetype>> welcomeGridLines(qsizetype cardCount)
{
    QList<std::pair<qsizetype, qsizetype>> lines;
    // Five cards give [0, 3) and [3, 5); no cards give no lines.
    for (qsizetype start = 0; start < cardCount; start += 3)
        lines.append({start, std::min(start + 3, cardCount)});
    return lines;
}

QList<AgentCatalog::Entry> welcomeSuggestions()
{
    return AgentCatalog::entries().mid(0, 2);
}

QString welcomeAgentCommand(const DetectedAgent& agent)
{
    if (agent.path.isEmpty())
        return agent.launchCommand;
    // Inside single quotes the shell takes everything literally except the quote itself, so each
    // one closes the string, adds an escaped quote and opens it again: /opt/it's/x becomes
    // '/opt/it'\''s/x'.
    QString quoted = agent.path;
    quoted.replace(u"'"_s, u"'\\''"_s);
    return u"'"_s + quoted + u"'"_s;
}

void launchWelcomeRow(WindowSessionModel& window, const WelcomeLaunchRow& row)
{
    switch (row.action) {
    case WelcomeLaunchRow::Action::agent:
        // An agent row must carry its agent, since it is dereferenced unchecked here;
        // welcomeLaunchRows fills it for each such row.
        window.newTerminal(row.agent->displayName, std::nullopt, welcomeAgentCommand(*row.agent));
        break;
    case WelcomeLaunchRow::Action::terminal:
        window.newTerminal();
        break;
    case WelcomeLaunchRow::Action::browser:
        window.newBrowserTab();
        break;
    }
    window.closeWelcomeTab();
}

} // namespace velk
