#include "TerminalSession.h"

#include "FolderPresence.h"
#include "FolderQuestion.h"
#include "FrontSession.h"
#include "Log.h"
#include "ProcInspector.h"
#include "PullRequestRefreshTick.h"
#include "SessionPersistence.h"
#include "ShellEnvironment.h"
#include "VelkTerminalView.h"

#include <Velk/AgentChannel/AgentChannelEnvironment.h>
#include <Velk/AgentChannel/MonitoringPolicyStore.h>
#include <Velk/AgentChannel/VelkAskOSCScanner.h>
#include <Velk/Browser/BrowserController.h>
#include <Velk/Browser/BrowserSession.h>
#include <Velk/Detection/AttentionDetector.h>
#include <Velk/Documents/DiagramController.h>
#include <Velk/Settings/MonitoringMenu.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QProcessEnvironment>
#include <QUrl>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

using namespace std::chrono_literals;

constexpr auto askerCheckInterval = 3s;
// Where a shell whose folder does not answer starts instead.
const QString standInFolder = QStringLiteral("/");
// A program that draws its screen again erases and draws in writes that come apart on a busy machine;
// a question left erased longer than this was not drawn again.
constexpr auto redrawGrace = 1s;
constexpr auto holdRetryInterval = 100ms;

std::function<QDateTime()>& clockFunction()
{
    static std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
    return clock;
}

// Single quotes keep everything literal; a quote inside becomes '\'' (close, escaped quote, reopen).
QString shellQuoted(const QString& text)
{
    QString quoted = text;
    quoted.replace(u"'"_s, u"'\\''"_s);
    return u'\'' + quoted + u'\'';
}

} // namespace

void TerminalSession::setPullRequestRefreshInterval(std::chrono::milliseconds interval)
{
    PullRequestRefreshTick::setPeriod(interval);
}

void TerminalSession::setClock(std::function<QDateTime()> clock)
{
    clockFunction() = clock ? std::move(clock) : [] { return QDateTime::currentDateTimeUtc(); };
}

QDateTime TerminalSession::now()
{
    return clockFunction()();
}

TerminalSession::TerminalSession(const QUuid& id, const QString& title, const QString& workingDirectory,
                                 std::optional<QString> launchCommand, QObject* parent,
                                 FolderQuestions folderQuestions)
    : QObject(parent)
    , m_id(id)
    , m_title(title)
    , m_workingDirectory(workingDirectory)
    , m_view(std::make_unique<VelkTerminalView>())
    , m_detector(std::make_unique<AttentionDetector>())
    , m_launchCommand(std::move(launchCommand))
    , m_folderUntold(folderQuestions == FolderQuestions::waitToBeTold)
{
    if (!m_folderUntold)
        refreshRepoName(pullRequestAnswerStands);
    // Before any write-back can happen: applying a saved customization writes nothing.
    applyCustomization(m_workingDirectory);
    // Screen readers name the terminal as its tab reads, at every moment.
    const auto nameView = [this] { m_view->setAccessibleName(displayTitle()); };
    nameView();
    connect(this, &TerminalSession::titleChanged, this, nameView);
    connect(this, &TerminalSession::customizationChanged, this, nameView);

    m_deferredCheck.setSingleShot(true);
    connect(&m_deferredCheck, &QTimer::timeout, this, &TerminalSession::runDeferredCheck);

    m_typingWindowEnd.setSingleShot(true);
    connect(&m_typingWindowEnd, &QTimer::timeout, this, &TerminalSession::lookOnceTheTypingIsOver);

    m_holdRetry.setInterval(holdRetryInterval);
    connect(&m_holdRetry, &QTimer::timeout, this, &TerminalSession::holdOnceItReads);

    m_redrawWait.setSingleShot(true);
    m_redrawWait.setInterval(redrawGrace);
    connect(&m_redrawWait, &QTimer::timeout, this, &TerminalSession::giveUpOnRedraw);

    m_askerCheck.setInterval(askerCheckInterval);
    connect(&m_askerCheck, &QTimer::timeout, this, &TerminalSession::checkAgentQuestionAsker);
}

TerminalSession::~TerminalSession()
{
    // The view and its child go first, while everything their signals reach still exists.
    m_view.reset();
}

QStringList TerminalSession::launchArguments(const QString& workingDirectory, const QString& launchCommand)
{
    return {u"-l"_s, u"-i"_s, u"-c"_s, u"cd "_s + shellQuoted(workingDirectory) + u" && exec "_s + launchCommand};
}

void TerminalSession::start()
{
    if (m_started)
        return;
    m_started = true;

    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    const QString shell = ShellEnvironment::userShell(own);
    m_shellProgram = shell;
    QProcessEnvironment environment = ShellEnvironment::terminalEnvironment(own);
    m_token = AgentChannelEnvironment::newSessionToken();
    AgentChannelEnvironment::Inputs inputs{m_id, m_token, std::nullopt, shell};
    if (m_policyStore)
        inputs.modeJson = sync::toCompactJson(m_policyStore->stateEnvelope(m_id));
    AgentChannelEnvironment::apply(environment, inputs);

    m_scanner = std::make_unique<VelkAskOSCScanner>(m_token);
    m_scanner->onRequest = [self = QPointer(this)](const VelkAskRequest& request) {
        if (self)
            self->handleExplicitRequest(request);
    };
    connect(&m_view->terminal(), &term::Terminal::outputProcessed, this,
            [this](const QByteArray& chunk) { m_scanner->feed(chunk); });
    connect(m_view.get(), &VelkTerminalView::snapshotUpdated, this, &TerminalSession::processSnapshot);
    connect(m_view.get(), &VelkTerminalView::userInput, this, &TerminalSession::handleUserInput);
    connect(m_view.get(), &VelkTerminalView::lineSubmitted, this, &TerminalSession::handleLineSubmitted);
    connect(m_view.get(), &VelkTerminalView::suspendTyped, this, &TerminalSession::handleSuspendTyped);
    // Velk going to the background takes the user's eyes off the terminal in front.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && FrontSession::activeSession() == this)
            lookAgain();
    });
    m_view->setContextMenuExtension([this](QMenu& menu) {
        if (!m_policyStore)
            return;
        menu.addSeparator();
        menu.addMenu(new MonitoringMenu(*m_policyStore, id(), &menu));
    });
    connect(m_view.get(), &VelkTerminalView::selectionStateChanged, this, [this](bool selected) {
        if (selected == m_hasSelection)
            return;
        m_hasSelection = selected;
        Q_EMIT hasSelectionChanged(selected);
    });
    connect(&m_view->emulator(), &term::Emulator::titleChanged, this, [this](const QString& title) {
        if (!title.isEmpty())
            setTitle(title);
    });
    connect(&m_view->emulator(), &term::Emulator::currentDirectoryReported, this, &TerminalSession::handleFolderReport);
    connect(&m_view->terminal(), &term::Terminal::finished, this, &TerminalSession::handleExit);

    connect(m_view.get(), &term::TerminalWidget::startFailed, this, [this, shell](const QString& error) {
        qCWarning(lcSessions).noquote() << "could not start" << shell << ":" << error;
        setStatus(SessionStatus::failed());
    });

    const QStringList arguments = m_launchCommand ? launchArguments(m_workingDirectory, *m_launchCommand) : QStringList();
    // The shell starts in its folder, so the folder is asked first, off the GUI thread: one that does
    // not answer would hold the window until it does, and a shell started in one that cannot be entered
    // (a mount's root whose server stopped) would wait in the kernel itself. The view holds what is
    // typed meanwhile for the shell. A session told about its folder asks nothing: it waits to be told.
    const QString folder = m_workingDirectory;
    const auto begin = [this, launch = std::make_shared<bool>(false), shell, arguments,
                        variables = environment.toStringList(), folder](bool answers) {
        // Told once: a late answer after the question was given up on changes nothing.
        if (std::exchange(*launch, true) || m_terminated)
            return;
        startShell(shell, arguments, variables, answers ? folder : QString());
    };
    if (m_folderUntold)
        m_startShellInFolder = begin;
    else
        FolderQuestion::askLater<FolderPresence>(
            folder, this, [folder] { return lookAtFolder(folder); },
            [begin](FolderPresence presence) { begin(presence == FolderPresence::enterable); },
            [begin] { begin(false); });
    setStatus(SessionStatus::running());
}

void TerminalSession::folderKnown(bool answers)
{
    if (!std::exchange(m_folderUntold, false))
        return;
    // A folder that did not answer is known not to by now: these give up at once, taking no thread.
    refreshRepoName(pullRequestAnswerStands);
    followCustomizationWhereFolderLeads(m_workingDirectory);
    if (const auto startShellInFolder = std::exchange(m_startShellInFolder, {}))
        startShellInFolder(answers);
}

void TerminalSession::startShell(const QString& shell, const QStringList& arguments, const QStringList& environment,
                                 const QString& folder)
{
    // A folder that does not answer is left, as one that is gone is, and the shell starts at the root:
    // a folder the user seldom goes to, so that going anywhere else (home with `cd ~` too) is seen as
    // leaving it.
    if (folder.isEmpty()) {
        qCWarning(lcSessions).noquote() << u"the shell starts outside its folder, which does not answer: "_s
                                               + m_workingDirectory;
        m_standInFolder = standInFolder;
    }
    // The view starts the shell once it knows the size its window shows it at.
    m_view->start(shell, arguments, environment, folder.isEmpty() ? standInFolder : folder);
}

QStringList TerminalSession::foregroundPrograms() const
{
    const term::Pty& pty = m_view->terminal().pty();
    if (!pty.isRunning())
        return {};
    return ProcInspector::foregroundPrograms(pty.masterDescriptor(), pty.processId(),
                                             m_launchCommand ? m_shellProgram : QString());
}

void TerminalSession::terminate()
{
    // The monitor goes first, so a closing terminal raises nothing more.
    disconnect(m_view.get(), &VelkTerminalView::snapshotUpdated, this, &TerminalSession::processSnapshot);
    cancelDeferredCheck();
    m_terminated = true;
    followPullRequestTick(nullptr);
    dropPullRequestLookup();
    m_view->terminal().pty().terminate();
}

void TerminalSession::handleFolderReport(const QString& report, const term::ReportPlace& place)
{
    QString folder = report;
    const QUrl url(report);
    if (url.isValid() && url.scheme() == u"file")
        folder = url.path(QUrl::FullyDecoded);
    // Any program can send a report: only an absolute path in its plain form names a folder. A
    // shell never reports a NUL, "..", "." or "//", and such a path would be saved with the tab.
    if (!folder.startsWith(u'/') || folder.contains(QChar(u'\0')) || QDir::cleanPath(folder) != folder)
        return;
    // The shell reports its folder each time it shows its prompt: whatever ran before has ended.
    ++m_shellPrompts;
    // Where the prompt stood as the shell reported: by now the screen may show the next command's output.
    m_promptPlace = PromptPlace{place.cursorLine.value, place.screenErasures, place.alternate,
                                VelkTerminalView::snapshotLines(place.cursorLine + 1, place.rowsBelow)};
    if (m_standInFolder) {
        if (folder == *m_standInFolder)
            return;
        m_standInFolder.reset();
    }
    setWorkingDirectory(folder);
}

void TerminalSession::handleExit(term::ProcessExit exit)
{
    const int code = exit.exitCode();
    setStatus(code == 0 ? SessionStatus::completed(0) : SessionStatus::failed());
}

QString TerminalSession::displayTitle() const
{
    return m_customTitle && !m_customTitle->isEmpty() ? *m_customTitle : m_title;
}

void TerminalSession::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT titleChanged(title);
}

void TerminalSession::setStatus(SessionStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged(status);
}

MonitoringPolicyStore* TerminalSession::monitoringPolicyStore() const
{
    return m_policyStore;
}

BrowserSession* TerminalSession::paneBrowser() const
{
    return m_paneBrowser;
}

void TerminalSession::setMonitoringPolicyStore(MonitoringPolicyStore* store)
{
    m_policyStore = store;
}

void TerminalSession::setPin(SessionPin pin)
{
    if (pin == m_pin)
        return;
    const bool wasBackground = keptInBackground();
    m_pin = pin;
    Q_EMIT pinChanged(pin);
    judgeWhenBackgroundEnds(wasBackground);
}

void TerminalSession::setDetectedRole(const std::optional<detect::DetectedServerRole>& role)
{
    if (role == m_detectedRole)
        return;
    const bool wasBackground = keptInBackground();
    m_detectedRole = role;
    Q_EMIT detectedRoleChanged();
    judgeWhenBackgroundEnds(wasBackground);
}

void TerminalSession::setLastBackgroundDetectedAt(const std::optional<QDateTime>& at)
{
    m_lastBackgroundDetectedAt = at;
    // The job in front at the sighting, unless that was the shell itself (the role's job runs behind it).
    const auto& pty = m_view->terminal().pty();
    const qint32 group = pty.isRunning() ? ProcInspector::foregroundGroup(pty.masterDescriptor()) : 0;
    m_roleJobGroup = group == qint32(pty.processId()) ? 0 : group;
}

void TerminalSession::setRunningAgent(detect::AgentKind agent, const QDateTime& detectedAt)
{
    m_runningAgent = agent;
    m_agentDetectedAt = detectedAt;
    Q_EMIT runningAgentChanged();
}

void TerminalSession::clearRunningAgent()
{
    if (!m_runningAgent && !m_agentDetectedAt)
        return;
    m_runningAgent.reset();
    m_agentDetectedAt.reset();
    Q_EMIT runningAgentChanged();
}

void TerminalSession::setPaneBrowser(BrowserSession* browser)
{
    if (browser == m_paneBrowser)
        return;
    m_paneBrowser = browser;
    Q_EMIT paneChanged();
}

void TerminalSession::setBrowserPaneWidth(double width)
{
    if (width == m_browserPaneWidth)
        return;
    m_browserPaneWidth = width;
    Q_EMIT paneChanged();
}

void TerminalSession::setBrowserIsFresh(bool fresh)
{
    if (fresh == m_browserIsFresh)
        return;
    m_browserIsFresh = fresh;
    Q_EMIT paneChanged();
}

void TerminalSession::setDiagramSource(const std::optional<DiagramSource>& source)
{
    if (source == m_diagramSource)
        return;
    m_diagramSource = source;
    Q_EMIT paneChanged();
}

BrowserController& TerminalSession::browserController()
{
    if (!m_browserController)
        m_browserController = std::make_unique<BrowserController>(this);
    return *m_browserController;
}

DiagramController& TerminalSession::diagramController()
{
    if (!m_diagramController)
        m_diagramController = std::make_unique<DiagramController>(this);
    return *m_diagramController;
}

} // namespace velk
