#pragma once

#include "WindowID.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace velk {

class TerminalSession;
class WindowSessionModel;

// What the user is closing, for the question asked before running programs are ended.
enum class CloseScope { tab, window, application };

// Which windows are open and what each shows, for code outside a window's views: menu commands,
// the request watcher, notification actions. Also carries the hand-over of a tab to a window being
// opened, and whether a window already took the tabs restored at launch. One per process; GUI
// thread; not observable (nothing redraws when it changes).
class WindowStore {
public:
    // A session waiting for the window being opened under a given identity.
    struct PendingAdoption {
        QUuid sessionID;
        std::optional<QPoint> origin;
    };

    static WindowStore& shared();

    // The identifier of the application's key window, or none when no window has the keyboard
    // (the window system is asked; tests set their own).
    using KeyWindowIdentifier = std::function<std::optional<QString>()>;
    void setKeyWindowIdentifier(KeyWindowIdentifier identifier) { m_keyWindowIdentifier = std::move(identifier); }

    // Stores the model under its identity, replacing any earlier entry, or removes the entry.
    void registerModel(WindowSessionModel& model);
    void removeModel(const WindowID& id);
    WindowSessionModel* model(const WindowID& id) const;
    // In the order of registration.
    QList<WindowSessionModel*> models() const;

    // The key window's model when the key window is a Velk window (none when that window has no
    // model); otherwise the first registered model.
    WindowSessionModel* activeWindowModel() const;
    QList<WindowSessionModel*> windowModels(const QUuid& sessionID) const;
    // The window a terminal's side panes belong with: the first window holding the session, else
    // the active window; none without windows.
    WindowSessionModel* windowModelFor(const QUuid& sessionID) const;

    bool didConsumeRestore() const { return m_didConsumeRestore; }

    void setPendingAdoption(const WindowID& id, PendingAdoption adoption) { m_pendingAdoption[id] = adoption; }
    // Removes and returns what waits for the window.
    std::optional<PendingAdoption> takePendingAdoption(const WindowID& id);

    // The window that came on screen last (not necessarily the key window); empty once it is gone.
    WindowSessionModel* currentWindowModel() const;

    // Asked once a window that adopted no tab has its tabs: true opens the welcome tab there. The
    // application installs the show-once decision; without one no window opens it by itself.
    using WelcomeDecision = std::function<bool()>;
    void setWelcomeDecision(WelcomeDecision decision) { m_welcomeDecision = std::move(decision); }

    // Asked before a close the user started would end programs running in terminals: the names of
    // the programs; true closes. Without one installed, everything closes at once.
    using CloseConfirmation = std::function<bool(CloseScope, const QStringList& programs)>;
    void setCloseConfirmation(CloseConfirmation confirmation) { m_closeConfirmation = std::move(confirmation); }
    // True when no terminal of `sessions` runs a program other than its shell in the foreground,
    // or when the user chose to close them anyway; asks at most once.
    bool confirmClose(CloseScope scope, const QList<TerminalSession*>& sessions) const;
    // The same for quitting with every terminal of the process; once confirmed, every later
    // confirmClose answers true, so the windows closing on the way out ask nothing more.
    bool confirmQuit(const QList<TerminalSession*>& sessions);
    // The application ends without asking (the system asked it to): every later confirmation
    // answers true.
    void quitWithoutAsking() { m_quitConfirmed = true; }
    // A quit was confirmed: the windows closing now end nothing themselves.
    bool isQuitting() const { return m_quitConfirmed; }

    // What a window does when it comes on screen: registers, then adopts the tab handed to it, or,
    // as the run's first window, takes the restored sessions (or a new "Terminal 1"); a window that
    // adopted nothing then asks whether to open the welcome tab.
    void handleAppear(WindowSessionModel& model);

private:
    std::vector<std::pair<WindowID, QPointer<WindowSessionModel>>> m_models;
    bool m_didConsumeRestore = false;
    std::map<WindowID, PendingAdoption> m_pendingAdoption;
    KeyWindowIdentifier m_keyWindowIdentifier;
    WelcomeDecision m_welcomeDecision;
    CloseConfirmation m_closeConfirmation;
    bool m_quitConfirmed = false;
    QPointer<WindowSessionModel> m_currentWindowModel;
};

} // namespace velk
