#pragma once

#include <Velk/Detection/AttentionSignal.h>
#include <Velk/Sessions/SessionStatus.h>
#include <VelkSync/SyncAccount.h>

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

namespace velk {

class AnswerSubscriber;
class PresenceMonitor;
class PromptPublisher;
class SessionMirror;
class SessionStore;
class TerminalSession;

// Connects the terminal sessions to the phone companion through the user's sync server. While an
// account is set up it owns the four sync components (presence, session mirror, prompt publisher,
// answer intake), makes sure the database exists (at the start, and again whenever the intake finds it
// missing, as when the server refused the credentials at first and accepts them later) and starts the
// intake; it watches every session's
// title, status, preview lines and attention signal and turns their changes into session records
// (200 ms after a session's last change, and for every session when the list of sessions changes) and
// prompts (a signal still current 300 ms after it came). The "Sync to phone" switch gates the
// mirroring and the publishing; a prompt already on the phone is resolved whenever its signal goes
// away or its session closes, whatever the switch says. Prompts and resolutions that could not reach
// the server go with the next exchange that does (the mirror's or the answer intake's). GUI thread.
class CloudSyncCoordinator : public QObject {
    Q_OBJECT
public:
    static constexpr auto enabledKey = "velk.cloudSync.enabled";
    static constexpr std::chrono::milliseconds sessionDebounce{200};
    static constexpr std::chrono::milliseconds publishSuppressionWindow{300};

    // Without an account nothing of the sync runs and the switch reads off.
    CloudSyncCoordinator(SessionStore& sessions, std::optional<sync::SyncAccount> account, QDBusConnection bus,
                         QObject* parent = nullptr);
    ~CloudSyncCoordinator() override;

    // The phone text of a session's status.
    static QString statusString(const SessionStatus& status);

    // Drops the components of the previous account, if any, and starts over with this one, reading the
    // stored switch again.
    void setAccount(std::optional<sync::SyncAccount> account);
    const std::optional<sync::SyncAccount>& account() const { return m_account; }
    bool isAvailable() const { return m_components != nullptr; }

    bool enabled() const { return m_enabled; }
    // The switch in memory; storing it is the settings page's job.
    void setEnabled(bool enabled);

    PresenceMonitor* presence() const;
    SessionMirror* sessionMirror() const;
    PromptPublisher* promptPublisher() const;
    AnswerSubscriber* answerSubscriber() const;
    // A signal of the session waits out the 300 ms before it is published.
    bool isPublishPending(const QUuid& sessionId) const;

    // The application quits: the prompts still open on the phone are resolved as a closed session's
    // are, since nobody is left to answer them. Returns once the server has them, or after `limit`.
    void resolveOpenPromptsAtQuit(std::chrono::milliseconds limit);

Q_SIGNALS:
    void enabledChanged(bool enabled);
    void availabilityChanged(bool available);

private:
    struct Components;
    struct Observed;

    void createComponents();
    // Makes the database; once there, whatever failed for want of it goes again. The first time the
    // presence and the intake start whatever the outcome, the intake then finding out when it is missing.
    void makeDatabase(bool first);
    QCoro::Task<void> runMakeDatabase(quint64 generation, bool first);
    void sessionsChanged();
    void mirrorAll();
    void observe(TerminalSession& session);
    void mirror(TerminalSession& session);
    void handleAttentionChange(const QUuid& sessionId);
    void schedulePublish(Observed& observed, const AttentionSignal& signal);

    SessionStore& m_sessions;
    QDBusConnection m_bus;
    std::optional<sync::SyncAccount> m_account;
    std::unique_ptr<Components> m_components;
    // Counts the sets of components, so that the end of a request for an earlier set changes nothing.
    quint64 m_componentsGeneration = 0;
    bool m_enabled = false;
    QList<QUuid> m_sessionIds;
    std::map<QUuid, std::unique_ptr<Observed>> m_observed;
};

} // namespace velk
