/*
 * Supplies the titles and commands of the session menus and starts what was picked. It keeps no
 * state: the lists are built anew at each call. Both ways of starting go through the window's
 * newTerminal and differ in the folder, which is either passed in or taken from an existing
 * session.
 */
#include "NewSessionMenuModel.h"

#include <Velk/Sessions/ResolveExecutable.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Windows/WindowSessionModel.h>

using namespace Qt::StringLiterals;

namespace velk {

QList<NewSessionMenuModel::AgentSubmenu> NewSessionMenuModel::agentSubmenus(bool trelInstalled)
{
    QList<AgentSubmenu> submenus{{u"New Claude in"_s, u"claude"_s}, {u"New Codex in"_s, u"codex"_s}};
    if (trelInstalled)
        submenus.append({u"New trel in"_s, u"trel"_s});
    return submenus;
}

bool NewSessionMenuModel::trelInstalled()
{
    return resolveExecutable(u"trel"_s).has_value();
}

QList<NewSessionMenuModel::RepositoryItem>
NewSessionMenuModel::repositoryItems(const QList<RecentRepos::Entry>& recents)
{
    // With no recents the list still holds one item; its missing path is what makes
    // fillRepositories disable it.
    if (recents.isEmpty())
        return {{u"No recent repositories"_s, {}, std::nullopt}};
    QList<RepositoryItem> items;
    for (const RecentRepos::Entry& entry : recents)
        items.append({entry.name, entry.path, entry.path});
    return items;
}

QList<NewSessionMenuModel::HereItem> NewSessionMenuModel::hereItems()
{
    return {{u"New Terminal Here"_s, std::nullopt},
            {u"New Claude Here"_s, u"claude"_s},
            {u"New Codex Here"_s, u"codex"_s}};
}

TerminalSession& NewSessionMenuModel::launch(WindowSessionModel& window, const QString& command, const QString& cwd)
{
    return window.newTerminal(std::nullopt, cwd, command);
}

TerminalSession& NewSessionMenuModel::openHere(WindowSessionModel& window, const TerminalSession& session,
                                               const QString& itemTitle)
{
    // The item is found by its exact title. "New Terminal Here" matches but has no command, so it
    // gives the same plain terminal as a title that matches nothing.
    std::optional<QString> command;
    for (const HereItem& item : hereItems())
        if (item.title == itemTitle)
            command = item.command;
    return window.newTerminal(std::nullopt, session.workingDirectory(), command);
}

} // namespace velk
