#pragma once

#include "FolderPresence.h"
#include "ServerDetector.h"
#include "TerminalSession.h"

#include <Velk/AgentChannel/AgentSessionDirectory.h>
#include <VelkDetect/AgentKind.h>

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velk {

class BrowserSession;
class MonitoringPolicyStore;
struct OpenTabRecord;
struct SessionWatch;

// The one owner of every terminal session and standalone browser tab. Creates, finds and closes
// them, reopens the tabs of the last run when it is made, keeps the session files' tab lists in
// step with what is open, and scans each terminal's process tree for development servers and
// agents on the detector's thread. Windows refer to sessions by identifier only. GUI thread.
//
// Signals: sessionsChanged and browserSessionsChanged when a list gains or loses an entry;
// changed when any session's attention, selection, server role, pin or status changes.
class SessionStore : public QObject, public AgentSessionDirectory {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds backgroundExitDebounce{10};
    static constexpr std::chrono::seconds agentExitDebounce{5};

    // Restores the tabs of the last run when the restore setting is on.
    explicit SessionStore(QObject* parent = nullptr);
    ~SessionStore() override;

    // The application's store; stops the program when read before the application assigned it.
    static SessionStore& shared();
    static void setShared(SessionStore* store);

    QList<TerminalSession*> sessions() const;
    QList<BrowserSession*> browserSessions() const;
    TerminalSession* session(const QUuid& id) const;
    BrowserSession* browserSession(const QUuid& id) const;

    // A started terminal. Without a title: the capitalised launch command and the folder's name
    // when both are given, else "Terminal N". Without a folder: the home folder.
    TerminalSession& newTab(const std::optional<QString>& title = std::nullopt,
                            const std::optional<QString>& cwd = std::nullopt,
                            const std::optional<QString>& launchCommand = std::nullopt);
    BrowserSession& newBrowserTab(const std::optional<QUrl>& url = std::nullopt);
    // Ends the child and forgets the session; unknown identifiers are ignored.
    void closeSession(const QUuid& id);
    void closeBrowserTab(const QUuid& id);

    MonitoringPolicyStore* monitoringPolicyStore() const;
    // Hands a new policy store to every session and registers each with it; the same store again,
    // or none, does nothing.
    void setMonitoringPolicyStore(MonitoringPolicyStore* store);

    // One scan of the session's process tree; the future finishes once its result is applied (or
    // dropped, when the session was closed meanwhile).
    QFuture<void> scanSession(TerminalSession& session);
    // Replaces the session's pending scan by one that runs now.
    void restartScan(TerminalSession& session);
    void updateRunningAgent(std::optional<detect::AgentKind> agent, TerminalSession& session);
    // A scan just after a young listener turns old enough to count as a server.
    void scheduleRescan(TerminalSession& session, std::optional<int> youngestAge);
    // Another scan soon when the process tree differs from the one the previous scan saw.
    void rescanUntilSettled(TerminalSession& session, const QStringList& tree);
    // The periodic re-scan of the sessions that host a server.
    void ensureSlowTick();
    bool isSlowTickRunning() const { return m_slowTickRunning; }
    void slowTick();

    AgentSession* agentSession(const QUuid& sessionId) override;
    bool hasSymbolImage(const QString& symbolName) const override;

    // Words with their first letter upper case and the rest lower case: "npm run dev" gives "Npm Run Dev".
    static QString capitalizedWords(const QString& text);

Q_SIGNALS:
    void sessionsChanged();
    void browserSessionsChanged();
    void changed();
    // A terminal's screen showed something new (as often as its screen snapshots come).
    void screenChanged(const QUuid& sessionId);
    // A terminal asks to be put in front of the user (its agent asked a question).
    void frontRequested(const QUuid& sessionId);
    // A tab restored at launch whose folder turned out to be gone is about to close: the windows
    // showing it let it go, as if it had never been restored.
    void restoredTabDropped(const QUuid& sessionId);

private:
    TerminalSession& openTab(const std::optional<QString>& title, const std::optional<QString>& cwd,
                             const std::optional<QString>& launchCommand,
                             TerminalSession::FolderQuestions folderQuestions);
    void restore();
    // Asks each folder of the restored tabs once, all at once, without waiting: every tab there starts
    // its shell on the answer, or is dropped when the folder is gone.
    void askRestoredFolders(const QList<std::pair<QString, QList<QUuid>>>& tabsByFolder);
    void settleRestoredFolder(const QString& folder, const QList<QUuid>& tabs,
                              std::optional<FolderPresence> presence);
    void dropRestoredTab(const QUuid& id);
    void numberRestoredTabsAgain();
    void observeSession(TerminalSession& session);
    void observePaneBrowser(TerminalSession& session, SessionWatch& watch);
    void appendBrowserSession(std::unique_ptr<BrowserSession> browser);
    void persistOpenTabs();
    void persistBrowserTabs();
    static OpenTabRecord openTabRecord(const TerminalSession& session);
    static std::optional<QString> paneURLText(const TerminalSession& session);

    void applyScan(TerminalSession& session, const ServerDetector::ScanResult& result);
    // Scans the sessions one after another, each answer awaited before the next scan starts.
    void scanInTurn(QList<QUuid> ids, qsizetype next, std::function<void()> done);
    QList<QUuid> sessionsWithRole() const;
    void clearSlowTickWhenNoRoleLeft();
    void stopSlowTick();
    void runSlowTick(quint64 generation);
    SessionWatch* watch(const QUuid& id) const;

    std::vector<std::unique_ptr<TerminalSession>> m_sessions;
    std::vector<std::unique_ptr<BrowserSession>> m_browserSessions;
    // Per browser tab, the context object of its subscriptions.
    std::map<QUuid, std::unique_ptr<QObject>> m_browserSubscriptions;
    QPointer<MonitoringPolicyStore> m_policyStore;
    // Per terminal, its subscriptions, scan tasks and agent re-check.
    std::map<QUuid, std::unique_ptr<SessionWatch>> m_watches;
    std::unique_ptr<ServerDetector> m_detector;
    QTimer m_slowTick;
    bool m_slowTickRunning = false;
    quint64 m_slowTickGeneration = 0;
    // While restoring, the tab lists are saved once at the end rather than after every tab.
    bool m_restoring = false;
    // The folders of restored tabs not answered yet, and the title each restored tab was given.
    qsizetype m_restoredFoldersUnanswered = 0;
    QHash<QUuid, QString> m_restoredTitles;
};

} // namespace velk
