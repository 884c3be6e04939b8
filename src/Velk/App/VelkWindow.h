#pragma once

#include <Velk/Windows/WindowID.h>

#include <QMainWindow>

#include <memory>

class QLabel;
class QStackedWidget;
class QTabBar;

namespace velk {

class AppCommands;
class SessionStore;
class WindowSessionModel;

// One main window: its tabs over the shared sessions, the selected tab's content, and the menu
// bar with the application's commands (also added to the window itself, so their keys work while
// the menu bar is hidden). The desktop draws the window's frame. Registered in the window store
// while shown; closing it ends no session.
//
// Stand-ins until their own parts of Velk arrive: a plain tab bar for the top bar and sidebar, and
// a text page for triage, browser tabs and the welcome tab.
class VelkWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr QLatin1StringView idProperty{"velkWindowID"};

    VelkWindow(WindowID id, SessionStore& store, AppCommands& commands);
    ~VelkWindow() override;

    WindowSessionModel& model() const { return *m_model; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenus(AppCommands& commands);
    void showTabs();
    void showViewMode();
    // Terminal views belong to their sessions: take them out before the window deletes its children.
    void releaseTerminalViews();

    std::unique_ptr<WindowSessionModel> m_model;
    AppCommands& m_commands;
    QTabBar* m_tabBar = nullptr;
    QStackedWidget* m_main = nullptr;
    QLabel* m_page = nullptr;
    bool m_appeared = false;
};

} // namespace velk
