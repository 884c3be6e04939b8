#pragma once

#include "RecentRepos.h"

#include <QList>
#include <QString>

#include <optional>

namespace velk {

class TerminalSession;
class WindowSessionModel;

// What the new-tab menu and the "New … Here" items hold and do, apart from any widget. Agents are
// started by their bare command name, which the new terminal's shell resolves.
class NewSessionMenuModel {
public:
    struct AgentSubmenu {
        QString title;
        QString command;

        friend bool operator==(const AgentSubmenu&, const AgentSubmenu&) = default;
    };
    // One line of an agent submenu above "Browse…": a repository, or the disabled note.
    struct RepositoryItem {
        QString title;
        QString toolTip;
        std::optional<QString> path;

        friend bool operator==(const RepositoryItem&, const RepositoryItem&) = default;
    };
    struct HereItem {
        QString title;
        std::optional<QString> command;

        friend bool operator==(const HereItem&, const HereItem&) = default;
    };

    NewSessionMenuModel() = delete;

    // Claude and Codex always; trel only when it is installed.
    static QList<AgentSubmenu> agentSubmenus(bool trelInstalled);
    static bool trelInstalled();
    static QList<RepositoryItem> repositoryItems(const QList<RecentRepos::Entry>& recents);
    static QList<HereItem> hereItems();

    // A new terminal, named by the store, in `cwd` running `command`; it becomes the selected tab.
    static TerminalSession& launch(WindowSessionModel& window, const QString& command, const QString& cwd);
    // A new terminal in the folder the session's shell is in now, running the command of the
    // "New … Here" item of that title.
    static TerminalSession& openHere(WindowSessionModel& window, const TerminalSession& session,
                                     const QString& itemTitle);
};

} // namespace velk
