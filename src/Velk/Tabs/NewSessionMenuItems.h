#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QMenu;
class QWidget;

namespace velk {

class RecentReposCache;
class WindowSessionModel;

// The content of the new-tab menu: "New Terminal", one submenu per agent listing the recent
// repositories and "Browse…", and "New Browser Tab". The menu is filled each time it opens, and
// starts a fresh load of the recent repositories; the agent submenus show the last load and are
// refilled when a newer one lands, even while open.
class NewSessionMenuItems : public QObject {
    Q_OBJECT

public:
    NewSessionMenuItems(QMenu& menu, WindowSessionModel& window, std::function<void()> onPrimary,
                        RecentReposCache& recents);

    // A folder the user picks in a modal dialog, or none when cancelled.
    static std::optional<QString> chooseRepository(QWidget* parent);

    // Fills the menu as it is about to show; public so a test can read the content without a display.
    void rebuild();

private:
    void fillRepositories(QMenu& submenu, const QString& command);
    void refillSubmenus();

    QMenu& m_menu;
    WindowSessionModel& m_window;
    std::function<void()> m_onPrimary;
    RecentReposCache& m_recents;
    QList<QPointer<QMenu>> m_submenus;
};

} // namespace velk
