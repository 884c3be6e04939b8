#pragma once

#include <QAction>
#include <QActionGroup>
#include <QObject>

#include <functional>
#include <memory>

namespace velk {

enum class AppTheme;
class WindowStore;

// The application's menu commands, each a QAction with its Linux key. Every window puts the same
// actions in its menu bar and on itself, so the keys work in any window, menu shown or not. Each
// command acts on the window the user is working in, looked up in the window store when it runs;
// with no window to act on it does nothing. Commands whose part of Velk is not built yet are
// disabled with the reason in their tool tip. GUI thread.
class AppCommands : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void()> openNewWindow;
        // Applies the theme just stored under "appTheme".
        std::function<void()> applyTheme;
        // The refusal of a selection command with nothing to capture.
        std::function<void()> beep;
        // Shows the settings window on the tab stored as selected.
        std::function<void()> openSettings;
    };

    AppCommands(WindowStore& windows, Hooks hooks, QObject* parent = nullptr);

    QAction newWindow;
    QAction newTerminal;
    QAction newBrowserTab;
    QAction showTriage;
    QAction closeTab;
    QAction nextTerminal;
    QAction previousTerminal;
    QAction openLocation;
    QAction settings;
    QAction quit;
    QAction toggleTabOrientation;
    QAction appearanceAuto;
    QAction appearanceLight;
    QAction appearanceDark;
    QAction newNoteFromSelection;
    QAction remindInOneHour;
    QAction remindThisEvening;
    QAction remindTomorrowMorning;
    QAction remindNextWeek;
    QAction remindPickTime;
    QAction welcome;

    // The selection commands are enabled only while the active window shows a terminal with a
    // selection; windows call this when what they show or select changes.
    void refreshEnabled();
    bool selectionCommandsEnabled() const;

private:
    void closeSelectedTab();
    void toggleOrientation();
    void chooseTheme(AppTheme theme);
    void showStoredTheme();
    // The active window's selected text, or empty after a beep.
    QString captureSelection() const;
    void remind(int preset);
    QList<QAction*> selectionCommands();

    WindowStore& m_windows;
    Hooks m_hooks;
    QActionGroup m_appearance{this};
};

} // namespace velk
