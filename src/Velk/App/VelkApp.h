#pragma once

#include <Velk/Windows/WindowID.h>

#include <memory>

namespace velk {

class AppCommands;
class CloudSyncCoordinator;
class ContextMenuKey;
class HelpTextNames;
class InputEventTime;
class Keychain;
class LLMPreference;
class LocalLLM;
class MonitoringPolicyStore;
class NotificationManager;
class NotificationsStore;
class PinsStore;
class RemindersCapture;
class SessionStore;
class SettingsWindow;
class TypingPause;
class TypingWatch;
class VelkAskFileWatcher;
class VelkWindow;
class YarrowLoginWatcher;
class YarrowPreference;

namespace platform {
class DesktopNotifier;
class TerminationSignals;
}

// The application's long-lived services and its windows. Made in the order the rest relies on:
// the session store (which reopens the tabs of the last run, so restored shells start without a
// policy store), then the monitoring-policy store handed to it, the language-model objects and the
// menu commands. A logout, a shutdown or Ctrl+C in the starting terminal quits as Quit does,
// without asking. What the first window does not need (building and warming the model backend,
// Velk's tool and agent skill, the run-folder watcher) waits for finishLaunching, which main calls
// once the first window has been painted. The
// session files are written out when the application is about to quit, and the prompts still open
// on the phone are resolved. Made once, after the QApplication; GUI thread.
class VelkApp {
public:
    VelkApp();
    ~VelkApp();
    VelkApp(const VelkApp&) = delete;
    VelkApp& operator=(const VelkApp&) = delete;

    SessionStore& sessionStore() { return *m_sessionStore; }
    AppCommands& commands() { return *m_commands; }

    // Opens the first window and finishes launching once it has been painted.
    void launch();
    // Opens and shows a window for the identity; a window closed by the user deletes itself. Once a
    // quit has begun, opens nothing and gives null.
    VelkWindow* openWindow(WindowID id = WindowID::make());
    // Shows the one settings window, made on first use, on the tab stored as selected.
    void showSettings();

private:
    void finishLaunching();

    std::unique_ptr<InputEventTime> m_inputTime;
    std::unique_ptr<HelpTextNames> m_helpTextNames;
    std::unique_ptr<ContextMenuKey> m_contextMenuKey;
    std::unique_ptr<TypingPause> m_typingPause;
    std::unique_ptr<TypingWatch> m_typingWatch;
    std::unique_ptr<SessionStore> m_sessionStore;
    std::unique_ptr<MonitoringPolicyStore> m_policyStore;
    std::unique_ptr<AppCommands> m_commands;
    std::unique_ptr<Keychain> m_keychain;
    std::unique_ptr<LLMPreference> m_preference;
    std::unique_ptr<LocalLLM> m_localLLM;
    std::unique_ptr<YarrowPreference> m_yarrow;
    std::unique_ptr<YarrowLoginWatcher> m_yarrowLogin;
    std::unique_ptr<PinsStore> m_pins;
    std::unique_ptr<NotificationsStore> m_yarrowNotifications;
    std::unique_ptr<VelkAskFileWatcher> m_fileWatcher;
    std::unique_ptr<platform::DesktopNotifier> m_notifier;
    std::unique_ptr<NotificationManager> m_notifications;
    std::unique_ptr<RemindersCapture> m_capture;
    std::unique_ptr<SettingsWindow> m_settingsWindow;
    // The phone companion's sync; its account is read from the keyring once the first window is up.
    std::unique_ptr<CloudSyncCoordinator> m_cloudSync;
    std::unique_ptr<platform::TerminationSignals> m_terminationSignals;
};

} // namespace velk
