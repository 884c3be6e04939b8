#pragma once

#include <QAction>
#include <QActionGroup>
#include <QObject>

#include <functional>
#include <memory>

namespace velk {

enum class AppTheme;
class TerminalSession;
class WindowStore;

// The application's menu commands, each a QAction with its Linux key. Every window puts the same
// actions in its menu bar and on itself, so the keys work in any window, menu shown or not. Each
// command acts on the window the user is working in, looked up in the window store when it runs;
// with no window to act on it does nothing. A command that would do nothing where the user is
// (Copy with no selection, Close Tab on the triage view) is disabled, and its tool tip, which the
// menus show, says why. GUI thread.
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
        // Quits, once the user agreed to end the programs running in terminals.
        std::function<void()> quit;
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
    QAction copy;
    QAction paste;
    QAction newNoteFromSelection;
    QAction remindInOneHour;
    QAction remindThisEvening;
    QAction remindTomorrowMorning;
    QAction remindNextWeek;
    QAction remindPickTime;
    QAction welcome;

    // The selection commands are enabled only while the active window shows a terminal with a
    // selection, Paste while it shows a terminal and the clipboard holds text, Close Tab while it
    // shows a tab and Open Location while it shows a browser tab. Windows call this when what
    // they show or select changes, and menus before they open.
    void refreshEnabled();
    // Reads whether the clipboard holds text, which Paste needs, then refreshes. Reading the
    // clipboard asks the program that owns it, so this runs only as the Edit menu opens.
    void refreshClipboard();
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
    // The active window's shown terminal, if it shows one.
    TerminalSession* shownTerminal() const;

    WindowStore& m_windows;
    Hooks m_hooks;
    QActionGroup m_appearance{this};
    bool m_clipboardHasText = false;
};

} // namespace velk
