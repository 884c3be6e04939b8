#pragma once

#include <Velk/Windows/WindowID.h>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>

namespace velk {

namespace platform {
class DesktopNotifier;
}

class SessionStore;
class TerminalSession;
class WindowStore;

// Whether desktop notifications reach the user. Linux has no per-application permission: a
// notification server on the session bus is all it takes.
enum class NotificationAuthorization { denied, authorized };

// Tells the desktop when a terminal waits for its user, one notification per terminal that the
// next one of the same terminal replaces, and turns the answers given there into answers to the
// terminal. An answer counts only while the terminal still waits on the question it was given for;
// anything else it could type would land in whatever the terminal shows now. The process has one;
// without a notification service every operation only logs. GUI thread.
class NotificationManager : public QObject {
    Q_OBJECT

public:
    // Brings the window with the identity to the front of the desktop, with the token the desktop
    // gave for the click when there is one (Wayland lets a window come forward only with it).
    using RaiseWindow = std::function<void(const WindowID&, const QString& activationToken)>;

    // The notifier (none without a session bus) and the store of sessions may be absent.
    explicit NotificationManager(platform::DesktopNotifier* notifier = nullptr, SessionStore* sessions = nullptr,
                                 WindowStore* windows = nullptr, RaiseWindow raiseWindow = {},
                                 QObject* parent = nullptr);
    ~NotificationManager() override;

    // Called right after a session raised an attention signal; returns at once.
    virtual void notifyAttention(TerminalSession& session);
    // The session's signal ended because its program moved on: its notification leaves the desktop,
    // also one whose posting is still under way.
    virtual void withdrawAttention(const TerminalSession& session, const QUuid& signalId);
    // The session's signal, still the same question, changed what it offers (its choices came): its
    // notification, once up, is replaced in place by one that says so.
    virtual void updateAttention(TerminalSession& session);
    void post(TerminalSession& session);
    // The signal whose question the notification on the desktop shows, while it is up.
    std::optional<QUuid> signalOf(uint notificationId) const;

    // A notification server is there to ask: the session bus is reachable and a server owns the
    // name or can be started for it.
    bool hasCenter() const;
    NotificationAuthorization authorizationStatus() const;
    // Completes with true when a notification server is there; learns what it can show.
    void requestAuthorization(std::function<void(bool)> done);
    void registerCategoriesIfAuthorized();
    void registerCategories();

    // Shows the triage view of the first window holding the session, on that session's card (else
    // the active window's triage view), and brings that window forward.
    void focusWindow(const std::optional<QUuid>& sessionId, const QString& activationToken = {});

    static NotificationManager& shared();
    // Tests install a double; nullptr restores the default, which has no notification service.
    static void setShared(NotificationManager* manager);

private:
    // What the server's notification stands for: the session and the signal it was posted for.
    struct Posted {
        QUuid sessionId;
        QUuid signalId;
    };

    void send(TerminalSession& session, const QUuid& signalId, const QStringList& capabilities);
    void handleAction(uint id, const QString& actionKey);
    void handleReply(uint id, const QString& text);
    void handleClosed(uint id, uint reason);
    // The session, when it still waits on the notification's signal; otherwise logs why not.
    TerminalSession* waitingSession(const Posted& posted, const QString& actionKey) const;
    void answer(const Posted& posted, const QString& actionKey, const QString& text);

    QPointer<platform::DesktopNotifier> m_notifier;
    QPointer<SessionStore> m_sessions;
    WindowStore& m_windows;
    RaiseWindow m_raiseWindow;
    QHash<QUuid, uint> m_notificationOfSession;
    QHash<uint, Posted> m_posted;
    // Notifications whose action was taken: the close the server sends after an action is not the
    // user's dismissal.
    QSet<uint> m_acted;
    // The server's activation token per notification, sent just before the click's action.
    QHash<uint, QString> m_activationTokens;
    // The signals whose notification the server is being sent, and those of them withdrawn meanwhile:
    // such a notification is taken back once it is up.
    QSet<QUuid> m_posting;
    QSet<QUuid> m_withdrawnSignals;
    // The signals that changed while their notification was being sent: sent again once it is up.
    QSet<QUuid> m_updatedSignals;
};

} // namespace velk
