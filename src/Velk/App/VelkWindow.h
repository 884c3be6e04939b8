#pragma once

#include <Velk/Windows/WindowID.h>

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

namespace velk {

class AppCommands;
class ContentView;
class SessionStore;
class TerminalSession;
class WindowSessionModel;

// One main window: its model of tabs over the shared sessions, its root view, and the menu bar
// with the application's commands (also added to the window itself, so their keys work while the
// menu bar is hidden). The desktop draws the window's frame; the title names the tab shown, and
// follows that tab's title as the program in it changes it.
// Registered in the window store while shown. Closing it asks first when a terminal only it shows
// runs a program; closing the last one quits, after asking about every terminal.
class VelkWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr QLatin1StringView idProperty{"velkWindowID"};

    // `openWindow` opens another window for an identity (a tab moved out of this one goes there).
    VelkWindow(WindowID id, SessionStore& store, AppCommands& commands,
               std::function<void(const WindowID&)> openWindow);
    ~VelkWindow() override;

    WindowSessionModel& model() const { return *m_model; }
    ContentView& contentView() const { return *m_content; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Esc while no control has the keyboard brings it home, as it does from a control.
    void keyPressEvent(QKeyEvent* event) override;
    // Tab goes round in the order things stand on screen.
    bool focusNextPrevChild(bool next) override;

private:
    // The terminal this window shows the user: none while it shows something else, is minimised or
    // is off screen.
    TerminalSession* terminalInSight() const;
    void buildMenus(AppCommands& commands);
    void showViewMode();
    void showTitle();
    bool isOnlyWindow() const;

    std::unique_ptr<WindowSessionModel> m_model;
    SessionStore& m_store;
    AppCommands& m_commands;
    ContentView* m_content = nullptr;
    // The terminal whose title the window's title follows.
    QPointer<TerminalSession> m_titledSession;
    QMetaObject::Connection m_titleConnection;
    QMetaObject::Connection m_customizationConnection;
    bool m_appeared = false;
};

} // namespace velk
