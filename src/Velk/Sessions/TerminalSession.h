#pragma once

#include "DiagramSource.h"
#include "PullRequestInfo.h"
#include "PullRequestProbe.h"
#include "QuestionHistory.h"
#include "SessionStatus.h"

#include <Velk/AgentChannel/AgentSession.h>
#include <Velk/AgentChannel/SessionPin.h>
#include <Velk/Detection/AttentionDetectionResult.h>
#include <Velk/Detection/AttentionSignal.h>
#include <VelkDetect/AgentKind.h>
#include <VelkDetect/DetectedServerRole.h>
#include <VelkSync/MonitoringPolicy.h>
#include <VelkSync/TabCustomization.h>
#include <VelkSync/TabTint.h>
#include <VelkTerm/ProcessExit.h>
#include <VelkTerm/ReportPlace.h>

#include <QDateTime>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velk {

class PullRequestRefreshTick;

class AttentionDetector;
class BrowserController;
class BrowserSession;
class DiagramController;
class MonitoringPolicyStore;
class VelkAskOSCScanner;
class VelkTerminalView;

// One terminal tab: its child process on a pseudo-terminal inside its own view, and everything
// Velk knows about it (title and decoration, status, attention, folder, repository, pull request,
// pin, right-hand panes). Watches its own screen for programs that wait for the user and answers
// them. Owned by the session store; windows refer to it by id. GUI thread.
class TerminalSession : public QObject, public AgentSession {
    Q_OBJECT

public:
    static constexpr int maxPreviewLines = 50;
    static constexpr double raiseThrottle = 3.0;
    static constexpr double dismissThrottle = 600.0;
    static constexpr double deferredDetectionPostDismissCooldown = 90.0;
    static constexpr double userInputSuppressionWindow = 4.0;
    static constexpr std::chrono::milliseconds deferredCheckDelay{1500};
    // The velk tool gives up on a question after this long; Velk then drops it too.
    static constexpr double agentQuestionTimeLimit = 600.0;

    // A session asks about its folder itself: where it leads and which repository holds it as it is made,
    // whether it can be entered as it starts. One whose folder is asked for it (a tab restored at launch,
    // whose folder the launch asks once for every tab there) waits to be told instead (`folderKnown`), so
    // that many tabs in a folder that does not answer take one thread between them, not three each.
    enum class FolderQuestions { askOwn, waitToBeTold };

    TerminalSession(const QUuid& id, const QString& title, const QString& workingDirectory,
                    std::optional<QString> launchCommand = std::nullopt, QObject* parent = nullptr,
                    FolderQuestions folderQuestions = FolderQuestions::askOwn);
    ~TerminalSession() override;

    // Starts the shell (or the launch command through it) and the screen monitor. Once. A session that
    // waits to be told about its folder starts its shell once it is.
    void start();
    // Whether the folder of a session that waits to be told can be entered: its shell starts there (or
    // outside it, as when its own question is given up on), and what it held back is asked. Once; after
    // start().
    void folderKnown(bool answers);
    // Stops the screen monitor and the pull-request lookups, and ends the child: the terminal is
    // hung up at once and the child's group killed if it is still there after a grace period.
    void terminate();

    // The programs other than the shell that run in the terminal's foreground, by name; empty for a
    // shell at its prompt and for a terminal whose child has ended. Reads /proc.
    QStringList foregroundPrograms() const;

    // The shell's arguments for a command run in a folder: a login shell that changes to the folder
    // and replaces itself with the command. The folder is quoted for the shell, the command is not.
    static QStringList launchArguments(const QString& workingDirectory, const QString& launchCommand);

    // How often every session whose pull request can change looks it up again (a minute; sessions
    // outside a repository or without the host's tool check ten times less often); tests shorten it.
    static void setPullRequestRefreshInterval(std::chrono::milliseconds interval);
    // Where "now" comes from; tests move it by hand.
    static void setClock(std::function<QDateTime()> clock);
    static QDateTime now();

    QUuid id() const override { return m_id; }
    VelkTerminalView& terminalView() const { return *m_view; }
    const std::optional<QString>& launchCommand() const { return m_launchCommand; }

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    std::optional<QString> customTitle() const { return m_customTitle; }
    void setCustomTitle(const std::optional<QString>& title) override;
    std::optional<sync::TabTint> tintColorID() const { return m_tintColorID; }
    void setTintColorID(std::optional<sync::TabTint> tint) override;
    std::optional<QString> iconSymbolName() const { return m_iconSymbolName; }
    void setIconSymbolName(const std::optional<QString>& symbolName) override;
    // The custom title when it is not empty, else the title.
    QString displayTitle() const;
    // The user's default tint for new tabs: shown only while the folder has no tint of its own, and
    // never saved as the folder's customization.
    void applyNewTabTint(sync::TabTint tint);

    SessionStatus status() const { return m_status; }
    bool needsAttention() const { return m_needsAttention; }
    const std::optional<AttentionSignal>& attentionSignal() const { return m_attentionSignal; }
    std::optional<QDateTime> attentionRaisedAt() const { return m_attentionRaisedAt; }
    QDateTime lastContentChangeAt() const { return m_lastContentChangeAt; }
    const QStringList& previewLines() const { return m_previewLines; }
    bool hasSelection() const { return m_hasSelection; }
    std::optional<QString> currentExplicitReqId() const { return m_currentExplicitReqId; }

    QString workingDirectory() const { return m_workingDirectory; }
    // Every assignment, also of the same folder, looks up the repository and pull request again.
    void setWorkingDirectory(const QString& folder);
    std::optional<QString> repoName() const { return m_repoName; }
    std::optional<PullRequestInfo> pullRequest() const { return m_pullRequest; }
    // An answer about the pull request this young stands when nothing in the tab can have made it
    // stale: the tab made or restored, its shell's first prompt (no command ran yet), the pointer
    // coming over it. A prompt after a command, or the minute's tick, asks anew.
    static constexpr std::chrono::milliseconds pullRequestAnswerStands{10'000};
    // `freshFor`: how old an answer about the pull request may be to stand.
    void refreshRepoName(std::chrono::milliseconds freshFor = {});
    void refreshPullRequest();

    MonitoringPolicyStore* monitoringPolicyStore() const override;
    void setMonitoringPolicyStore(MonitoringPolicyStore* store);

    SessionPin pin() const { return m_pin; }
    void setPin(SessionPin pin) override;
    std::optional<detect::DetectedServerRole> detectedRole() const { return m_detectedRole; }
    void setDetectedRole(const std::optional<detect::DetectedServerRole>& role);
    std::optional<QDateTime> lastBackgroundDetectedAt() const { return m_lastBackgroundDetectedAt; }
    void setLastBackgroundDetectedAt(const std::optional<QDateTime>& at);
    std::optional<detect::AgentKind> runningAgent() const { return m_runningAgent; }
    std::optional<QDateTime> agentDetectedAt() const { return m_agentDetectedAt; }
    void setRunningAgent(detect::AgentKind agent, const QDateTime& detectedAt) override;
    void clearRunningAgent() override;

    // 0 needs the user, 1 active, 2 background, 3 idle. A screen that never changed counts as active.
    int sidebarBucket(const QDateTime& now) const;
    bool isBackground() const;

    BrowserSession* paneBrowser() const;
    void setPaneBrowser(BrowserSession* browser);
    double browserPaneWidth() const { return m_browserPaneWidth; }
    void setBrowserPaneWidth(double width);
    bool browserIsFresh() const { return m_browserIsFresh; }
    void setBrowserIsFresh(bool fresh);
    std::optional<DiagramSource> diagramSource() const { return m_diagramSource; }
    void setDiagramSource(const std::optional<DiagramSource>& source);
    // Made on first use, kept for the session's life.
    BrowserController& browserController();
    DiagramController& diagramController();

    // Applies the saved name, tint and icon of a folder, without writing them back.
    void applyCustomization(const QString& folder);

    // Raised; the question that is up already; or held back (by the policy, the user looking, a
    // recent raise or dismissal, or a settled line).
    enum class RaiseOutcome { raised, alreadyUp, refused };
    // Screen signals: raise one unless the policy or a recent raise or dismissal holds it back.
    RaiseOutcome raise(const AttentionSignal& signal);
    // The user stopped looking at this terminal: what its screen asks, held back while they
    // watched it, is raised now.
    void lookAgain();
    // Agent requests and answers.
    void handleExplicitRequest(const VelkAskRequest& request);
    void raiseExplicit(const VelkAskRequest& request) override;
    void raiseNotifyOnly(const QString& message) override;
    void setAgentManaged(bool managed) override;
    void setMonitoring(bool enabled);
    // Ends the signal with an answer: the same question asked again is raised again. False when the
    // answer could not be written (the terminal took nothing): the question then stays as it was.
    bool deliverAnswer(const QString& answer);
    // Ends the signal without an answer: the same question stays quiet for ten minutes.
    void dismiss();
    void startRightPaneRequest(const VelkAskRequest& request) override;
    void bringToFront() override;

Q_SIGNALS:
    void titleChanged(const QString& title);
    void customizationChanged();
    void statusChanged(const velk::SessionStatus& status);
    void attentionChanged();
    // The signal ended without an answer because the program moved on from it; sent before the
    // attentionChanged that takes it away.
    void attentionWithdrawn(const QUuid& signalId);
    void previewLinesChanged(const QStringList& lines);
    void hasSelectionChanged(bool hasSelection);
    void workingDirectoryChanged(const QString& folder);
    void repoNameChanged(const std::optional<QString>& name);
    void pullRequestChanged(const std::optional<velk::PullRequestInfo>& pullRequest);
    void pinChanged(velk::SessionPin pin);
    void detectedRoleChanged();
    void runningAgentChanged();
    void paneChanged();
    // Asks the windows to show this terminal in front of the user.
    void frontRequested();

private:
    // Starts the shell in `folder`, or outside it when empty: the folder did not answer.
    void startShell(const QString& shell, const QStringList& arguments, const QStringList& environment,
                    const QString& folder);
    void setStatus(SessionStatus status);
    void processSnapshot(const ScreenSnapshot& snapshot);
    void examineScreen();
    void scheduleDeferredCheck();
    void cancelDeferredCheck();
    void runDeferredCheck();
    void lookOnceTheTypingIsOver();
    void detectWithLLM(const QuestionHistory::Region& region);
    bool verdictStands(const QList<ScreenSnapshot::Line>& judged,
                       const std::optional<AttentionDetectionResult>& result) const;
    bool raiseWhatTheHeuristicFinds(const QuestionHistory::Region& region);
    void judgeWithoutTheModel();
    bool raisedWithoutTheModel(const QList<ScreenSnapshot::Line>& judged, const QString& question) const;
    void awaitModel();
    void judgeWhatWentUnjudged();
    void judgeNow();
    void judgeWhenBackgroundEnds(bool wasBackground);
    bool keptInBackground() const;
    void handleUserInput();
    QuestionHistory::Asker currentAsker() const;
    bool stillWaits(const QuestionHistory::WentOn& question) const;
    void withdrawWhatEndedProgramsAsked();
    bool askerStillWaits();
    void withdrawWhatNoLongerWaits();
    void giveUpOnRedraw();
    bool leftByAnEndedProgram(const AttentionSignal& signal) const;
    void handleLineSubmitted(qint64 line, const QString& text);
    void handleSuspendTyped(qint64 line);
    // The question that is up, found again at its line, offers the choices found with it.
    void addOptions(const QStringList& options);
    void reopenWhatWaitsAgain();
    bool holdTheQuestionAtTheCursor(const ScreenSnapshot& snapshot);
    void holdOnceItReads();
    RaiseOutcome raiseWhatWaitsAwayFromItsPlace();
    void handleFolderReport(const QString& report, const term::ReportPlace& place);
    void handleExit(term::ProcessExit exit);
    sync::MonitoringPolicy currentPolicy() const;
    bool isUserLookingAtThis() const;
    void writeCustomizationBack();
    void applySavedCustomization(const sync::TabCustomization& saved, bool keepNewTabTint);
    // Applies the look saved where the folder really leads, once that is known, when it leads elsewhere.
    void followCustomizationWhereFolderLeads(const QString& folder);
    void setAttention(std::optional<AttentionSignal> signal);
    enum class SignalEnd { answered, typed, dismissed, withdrawn };
    static QuestionHistory::State settledAs(SignalEnd end);
    void endSignal(SignalEnd end);
    void dropPullRequestLookup();
    void refreshPullRequestWithin(std::chrono::milliseconds freshFor);
    void startPullRequestLookup(const std::optional<QString>& askedBranch, std::chrono::milliseconds freshFor = {});
    void refreshPullRequestOnTick();
    void followPullRequestTick(PullRequestRefreshTick* tick);
    void checkAgentQuestionAsker();

    QUuid m_id;
    QString m_title;
    std::optional<QString> m_customTitle;
    std::optional<sync::TabTint> m_tintColorID;
    std::optional<QString> m_iconSymbolName;
    SessionStatus m_status;
    bool m_needsAttention = false;
    std::optional<AttentionSignal> m_attentionSignal;
    QDateTime m_lastContentChangeAt;
    QString m_workingDirectory;
    // Where the shell started in place of its folder, which did not answer: the shell reporting it
    // has not left the tab's folder, which the tab keeps (and saves) until the shell goes somewhere else.
    std::optional<QString> m_standInFolder;
    std::optional<QString> m_repoName;
    std::optional<PullRequestInfo> m_pullRequest;
    // The one lookup whose answer counts; replacing or dropping it silences the older one.
    std::unique_ptr<QFutureWatcher<PullRequestProbe::Answer>> m_pullRequestLookup;
    QString m_pullRequestLookupFolder;
    // Asked for while the lookup ran: once it ends, its branch is read again.
    bool m_pullRequestLookAgain = false;
    // The shared tick the session follows, often while its pull request can change and seldom
    // otherwise; none once the session is terminated.
    PullRequestRefreshTick* m_pullRequestTick = nullptr;
    QMetaObject::Connection m_pullRequestRefresh;
    bool m_terminated = false;
    QPointer<MonitoringPolicyStore> m_policyStore;
    bool m_hasSelection = false;
    std::optional<detect::DetectedServerRole> m_detectedRole;
    SessionPin m_pin = SessionPin::auto_;
    std::optional<QDateTime> m_lastBackgroundDetectedAt;
    // The process group of the job in front when the role was last seen; 0 when the shell was.
    qint32 m_roleJobGroup = 0;
    std::optional<detect::AgentKind> m_runningAgent;
    std::optional<QDateTime> m_agentDetectedAt;
    QPointer<BrowserSession> m_paneBrowser;
    double m_browserPaneWidth = 0;
    bool m_browserIsFresh = false;
    std::optional<DiagramSource> m_diagramSource;
    std::unique_ptr<BrowserController> m_browserController;
    std::unique_ptr<DiagramController> m_diagramController;
    std::optional<QString> m_currentExplicitReqId;
    QDateTime m_explicitAskedAt;
    QTimer m_askerCheck;
    QStringList m_previewLines;
    ScreenSnapshot m_previousSnapshot;
    QuestionHistory m_questions;
    std::unique_ptr<VelkTerminalView> m_view;
    std::unique_ptr<AttentionDetector> m_detector;
    std::unique_ptr<VelkAskOSCScanner> m_scanner;
    QByteArray m_token;
    std::optional<QDateTime> m_attentionRaisedAt;
    std::optional<AttentionSignal> m_lastDismissedSignal;
    std::optional<QDateTime> m_lastDismissedAt;
    std::optional<QDateTime> m_lastUserInputAt;
    // How many times the shell has shown its prompt (it reports its folder then).
    quint64 m_shellPrompts = 0;
    // Where the shell last showed its prompt, and how many times the screen had been wiped then, until
    // the next screen the questions follow.
    struct PromptPlace {
        qint64 line = 0;
        quint64 erasures = 0;
        bool alternate = false;
        // What stood below the prompt when the shell showed it: what the program that ended left there.
        QList<ScreenSnapshot::Line> leftBelow;
    };
    std::optional<PromptPlace> m_promptPlace;
    // A changed screen waits for the deferred check.
    bool m_checkPending = false;
    bool m_idleCheckBusy = false;
    // Counts the signals that ended; a model pass that began before the last end is stale.
    quint64 m_signalEnds = 0;
    QTimer m_deferredCheck;
    // A tab kept in the background gets no deferred check: this looks at its screen once the typing
    // window is over, for what the typing held back.
    QTimer m_typingWindowEnd;
    // A question at the cursor that nothing reads yet: looked at again for a while, as its program may
    // take a moment between asking and reading.
    QTimer m_holdRetry;
    int m_holdRetriesLeft = 0;
    // How long an erased question that is up waits to be drawn again at its place.
    QTimer m_redrawWait;
    // The last screen the deferred check looked at was not judged by the model, which could not be asked.
    bool m_unjudgedByModel = false;
    bool m_followsModelRecovery = false;
    std::optional<QString> m_launchCommand;
    bool m_suppressCustomizationWriteback = false;
    bool m_tintIsNewTabDefault = false;
    bool m_started = false;
    // Waiting to be told about the folder; meanwhile what starts the shell, once start() made it.
    bool m_folderUntold = false;
    std::function<void(bool answers)> m_startShellInFolder;
    QString m_shellProgram;
};

} // namespace velk
