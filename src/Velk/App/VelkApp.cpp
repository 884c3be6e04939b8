#include "VelkApp.h"

#include "AppCommands.h"
#include "InputEventTime.h"
#include "Log.h"
#include "QuitSteps.h"
#include "RunningProgramsDialog.h"
#include "VelkWindow.h"
#include "WindowRaise.h"

#include <Velk/AgentChannel/AgentIntegrationInstaller.h>
#include <Velk/AgentChannel/MonitoringPolicyStore.h>
#include <Velk/AgentChannel/RunFolder.h>
#include <Velk/AgentChannel/VelkAskFileWatcher.h>
#include <Velk/Attention/NotificationManager.h>
#include <Velk/Attention/RemindersCapture.h>
#include <Velk/Detection/Keychain.h>
#include <Velk/Detection/LLMPreference.h>
#include <Velk/Detection/LocalLLM.h>
#include <Velk/Detection/NetworkLLMBackendFactory.h>
#include <Velk/Sessions/SessionPersistence.h>
#include <Velk/Sessions/SessionStore.h>
#include <Velk/Settings/SettingsWindow.h>
#include <Velk/Shell/AppTheme.h>
#include <Velk/Shell/ComposeTableWarmUp.h>
#include <Velk/Shell/ContextMenuKey.h>
#include <Velk/Shell/HelpTextNames.h>
#include <Velk/Shell/ReturnPress.h>
#include <Velk/Shell/TypingWatch.h>
#include <Velk/Sync/CloudSyncCoordinator.h>
#include <Velk/Sync/SyncAccountStore.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Windows/TypingPause.h>
#include <Velk/Windows/WindowSessionModel.h>
#include <Velk/Windows/WindowStore.h>
#include <Velk/Welcome/ShouldShowWelcome.h>
#include <Velk/Yarrow/Connection/YarrowLoginWatcher.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Notifications/NotificationsStore.h>
#include <Velk/Yarrow/Pins/PinsStore.h>
#include <Platform/DesktopNotifier.h>
#include <Platform/QuitDeadline.h>
#include <Platform/TerminationSignals.h>
#include <VelkSupport/AfterFinished.h>

#include <QApplication>
#include <QPointer>
#include <QSettings>
#include <QDBusConnection>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <utility>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr auto finishLaunchingAnyway = 2s;

// Runs its action once, on the turn of the event loop after the window's first paint, then goes.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget& window, std::function<void()> action)
        : QObject(&window)
        , m_action(std::move(action))
    {
        window.installEventFilter(this);
    }

    void fire()
    {
        if (!m_action)
            return;
        const std::function<void()> action = std::exchange(m_action, {});
        deleteLater();
        action();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_action) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, &FirstPaint::fire);
        }
        return false;
    }

private:
    std::function<void()> m_action;
};

// The window's Yarrow content needs the user's apps first, then the selected app's pins.
QCoro::Task<void> loadYarrow(YarrowPreference& preference, PinsStore& pins)
{
    const QPointer<PinsStore> store(&pins);
    auto apps = preference.loadAppsIfNeeded();
    co_await apps;
    if (!store)
        co_return;
    auto loaded = store->load(true);
    co_await loaded;
}

// Whether the key window shows the terminal: it is in front of the user already.
bool terminalInFront(const QUuid& sessionId)
{
    const WindowSessionModel* key = QApplication::activeWindow() ? WindowStore::shared().activeWindowModel() : nullptr;
    return key && key->viewMode() == ViewMode::terminal(sessionId);
}

// The first window holding a tab of the terminal (else the active one) shows it and comes forward.
// Undone, that window shows again what it showed, unless something else changed it meanwhile.
TypingPause::Undo bringTerminalToFront(const QUuid& sessionId)
{
    const QList<WindowSessionModel*> holding = WindowStore::shared().windowModels(sessionId);
    WindowSessionModel* model = holding.isEmpty() ? WindowStore::shared().activeWindowModel() : holding.first();
    if (!model)
        return {};
    raiseWindow(model->id(), {});
    const ViewMode shown = ViewMode::terminal(sessionId);
    const ViewMode before = model->viewMode();
    if (before == shown)
        return {};
    qCInfo(lcApp).noquote() << u"terminal %1 brought forward for its agent's question"_s.arg(sessionId.toString(QUuid::WithoutBraces));
    model->setViewMode(shown);
    return [window = QPointer<WindowSessionModel>(model), shown, before] {
        if (!window || window->viewMode() != shown)
            return;
        qCInfo(lcApp) << "a key typed before the terminal came forward takes the window back";
        window->setViewMode(before);
    };
}

} // namespace

VelkApp::VelkApp()
{
    m_inputTime = std::make_unique<InputEventTime>();
    // Before any widget exists, so that every button's help text is seen as it is set.
    m_helpTextNames = std::make_unique<HelpTextNames>();
    m_contextMenuKey = std::make_unique<ContextMenuKey>();
    pressFocusedButtonsWithReturn();
    m_sessionStore = std::make_unique<SessionStore>();
    SessionStore::setShared(m_sessionStore.get());
    // An agent's question takes no keys typed for another terminal: its terminal comes forward once
    // the user stops typing.
    m_typingPause = std::make_unique<TypingPause>();
    TypingPause::setShared(m_typingPause.get());
    m_typingWatch = std::make_unique<TypingWatch>(*m_typingPause);
    // A terminal already in front has nowhere to come: nothing waits to move the window later,
    // wherever the user has gone by then.
    QObject::connect(m_sessionStore.get(), &SessionStore::frontRequested, m_sessionStore.get(), [this](const QUuid& sessionId) {
        if (!terminalInFront(sessionId))
            m_typingPause->whenPaused([this, sessionId]() -> TypingPause::Undo {
                // Answered, dismissed or closed while the user typed: nothing asks any more, and the
                // window stays where the user has gone.
                const TerminalSession* session = m_sessionStore->session(sessionId);
                if (!session || !session->needsAttention())
                    return {};
                return bringTerminalToFront(sessionId);
            });
    });
    m_policyStore = std::make_unique<MonitoringPolicyStore>(runDirectoryPath());
    m_sessionStore->setMonitoringPolicyStore(m_policyStore.get());
    // Terminals may look for a model as soon as their output arrives; the backend is built later.
    m_keychain = std::make_unique<Keychain>();
    m_preference = std::make_unique<LLMPreference>(*m_keychain, LLMPreference::Deployment::fromEnvironment());
    LLMPreference::setShared(m_preference.get());
    m_localLLM = std::make_unique<LocalLLM>(*m_preference, std::make_unique<NetworkLLMBackendFactory>());
    LocalLLM::setShared(m_localLLM.get());
    m_yarrow = std::make_unique<YarrowPreference>(*m_keychain, YarrowDeployment::fromEnvironment());
    m_yarrow->deferKeyringReads();
    YarrowPreference::setShared(m_yarrow.get());
    m_yarrowLogin = std::make_unique<YarrowLoginWatcher>(*m_yarrow);
    m_pins = std::make_unique<PinsStore>(*m_yarrow);
    PinsStore::setShared(m_pins.get());
    m_yarrowNotifications = std::make_unique<NotificationsStore>(*m_yarrow);
    NotificationsStore::setShared(m_yarrowNotifications.get());

    WindowStore::shared().setKeyWindowIdentifier([]() -> std::optional<QString> {
        const QWidget* window = QApplication::activeWindow();
        const QVariant identifier = window ? window->property(VelkWindow::idProperty.data()) : QVariant();
        if (!identifier.isValid())
            return std::nullopt;
        return identifier.toString();
    });
    WindowStore::shared().setWelcomeDecision([] {
        QSettings defaults;
        const bool shown = shouldShowWelcome(defaults, LLMPreference::shared().mode());
        qCInfo(lcApp) << (shown ? "welcome tab opened" : "welcome tab not opened");
        return shown;
    });
    m_commands = std::make_unique<AppCommands>(WindowStore::shared(),
                                               AppCommands::Hooks{.openNewWindow = [this] { openWindow(); },
                                                                  .applyTheme = [] { applyAppTheme(storedAppTheme()); },
                                                                  .beep = [] { QApplication::beep(); },
                                                                  .openSettings = [this] { showSettings(); },
                                                                  .quit = [this] {
                                                                      if (!WindowStore::shared().confirmQuit(m_sessionStore->sessions()))
                                                                          return;
                                                                      // Counted from the key or click that asked.
                                                                      platform::QuitDeadline::begin(
                                                                          m_inputTime->current().value_or(
                                                                              std::chrono::steady_clock::now()));
                                                                      qCInfo(lcApp) << "quitting on Quit";
                                                                      QCoreApplication::quit();
                                                                  }});
    WindowStore::shared().setCloseConfirmation([](CloseScope scope, const QStringList& programs) {
        return askToCloseRunningPrograms(QApplication::activeWindow(), scope, programs);
    });

    // Sessions raise attention as soon as their shells print; the notifications must be there first.
    if (QDBusConnection::sessionBus().isConnected())
        m_notifier = std::make_unique<platform::DesktopNotifier>(QDBusConnection::sessionBus());
    m_notifications = std::make_unique<NotificationManager>(m_notifier.get(), m_sessionStore.get(),
                                                            &WindowStore::shared(), &raiseWindow);
    NotificationManager::setShared(m_notifications.get());
    m_capture = std::make_unique<RemindersCapture>(RemindersCapture::desktopHooks());
    SelectionCapture::setShared(m_capture.get());

    m_cloudSync = std::make_unique<CloudSyncCoordinator>(*m_sessionStore, std::nullopt, QDBusConnection::sessionBus());

    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, QCoreApplication::instance(), [this] {
        // However the quit came (the last window closing among them), nothing may open a window now,
        // and it ends in time whatever its steps wait on.
        platform::QuitDeadline::begin();
        WindowStore::shared().quitWithoutAsking();
        const auto askedAt = platform::QuitDeadline::askedAt();
        finishQuit(*m_cloudSync, askedAt.value_or(std::chrono::steady_clock::now()));
    });
    m_terminationSignals = std::make_unique<platform::TerminationSignals>();
    quitOnTerminationSignals(*m_terminationSignals, WindowStore::shared());
}

VelkApp::~VelkApp()
{
    // Windows hold the terminal views of sessions: they go first. Requests stop reaching sessions
    // before the sessions go, and the sessions go before the services they use. Deleting a window
    // deletes the windows it owns (its menus, its dialogs), which the list of windows also holds:
    // the Velk windows are picked out before any goes.
    QList<QPointer<VelkWindow>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* velkWindow = qobject_cast<VelkWindow*>(window))
            windows.append(velkWindow);
    for (const QPointer<VelkWindow>& window : std::as_const(windows))
        delete window.data();
    WindowStore::shared().setKeyWindowIdentifier({});
    WindowStore::shared().setWelcomeDecision({});
    WindowStore::shared().setCloseConfirmation({});
    m_fileWatcher.reset();
    m_settingsWindow.reset();
    m_cloudSync.reset();
    SelectionCapture::setShared(nullptr);
    NotificationManager::setShared(nullptr);
    SessionStore::setShared(nullptr);
    m_sessionStore.reset();
    LocalLLM::setShared(nullptr);
    m_localLLM.reset();
    LLMPreference::setShared(nullptr);
    NotificationsStore::setShared(nullptr);
    m_yarrowNotifications.reset();
    PinsStore::setShared(nullptr);
    m_pins.reset();
    m_yarrowLogin.reset();
    YarrowPreference::setShared(nullptr);
    m_yarrow.reset();
    m_typingWatch.reset();
    TypingPause::setShared(nullptr);
    m_typingPause.reset();
}

void VelkApp::launch()
{
    VelkWindow* first = openWindow();
    if (!first)
        return;
    auto* painted = new FirstPaint(*first, [this] { finishLaunching(); });
    // A window that is never painted (started minimised, say) must not hold the rest back for long.
    QTimer::singleShot(finishLaunchingAnyway, painted, &FirstPaint::fire);
}

VelkWindow* VelkApp::openWindow(WindowID id)
{
    // A request that comes while Velk quits (another launch handing over, a key pressed as the quit
    // began) would open a window that the quit then tears down again.
    if (WindowStore::shared().isQuitting()) {
        qCInfo(lcApp) << "quitting: no new window";
        return nullptr;
    }
    auto* window =
        new VelkWindow(id, *m_sessionStore, *m_commands, [this](const WindowID& other) { openWindow(other); });
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void VelkApp::showSettings()
{
    if (!m_settingsWindow) {
        // The theme goes through the Appearance menu's own actions, so their check marks follow.
        auto chooseTheme = [commands = m_commands.get()](AppTheme theme) {
            switch (theme) {
            case AppTheme::auto_:
                commands->appearanceAuto.trigger();
                return;
            case AppTheme::light:
                commands->appearanceLight.trigger();
                return;
            case AppTheme::dark:
                commands->appearanceDark.trigger();
                return;
            }
        };
        m_settingsWindow = std::make_unique<SettingsWindow>(SettingsWindow::Services{
            *m_preference, *m_keychain, *m_policyStore, SessionPersistence::shared(), std::move(chooseTheme), *m_yarrow,
            m_cloudSync.get(), m_localLLM.get()});
        // After the commands' own handler has stored the choice.
        for (QAction* choice : {&m_commands->appearanceAuto, &m_commands->appearanceLight, &m_commands->appearanceDark})
            QObject::connect(choice, &QAction::triggered, m_settingsWindow.get(), &SettingsWindow::showStoredTheme);
    }
    // Asked from a window, it opens over that window rather than wherever the window manager puts it.
    QWidget* over = QApplication::activeWindow();
    m_settingsWindow->present(over == m_settingsWindow.get() ? nullptr : over);
}

void VelkApp::finishLaunching()
{
    warmUpComposeTable();
    m_localLLM->configure();
    // The warm-up runs on by itself; nothing waits for it.
    m_localLLM->prewarm();
    m_notifications->registerCategoriesIfAuthorized();

    AgentIntegrationInstaller::installCommandLineTool();
    AgentIntegrationInstaller::installAgentSkills();

    m_fileWatcher = std::make_unique<VelkAskFileWatcher>(*m_sessionStore, m_policyStore.get(), runDirectoryPath());
    m_fileWatcher->start();

    // The keyring may take seconds to answer, or not answer at all: it is read on a worker thread.
    afterFinished(SyncAccountStore().loadWithKeyInBackground(), m_cloudSync.get(),
                  [coordinator = m_cloudSync.get()](const std::optional<sync::SyncAccount>& account) {
                      coordinator->setAccount(account);
                  });
    m_yarrow->allowKeyringReads();
    // The apps first, then the selected app's pins; a new selection brings its own pins.
    QObject::connect(m_yarrow.get(), &YarrowPreference::selectedAppIdChanged, m_pins.get(),
                     [pins = m_pins.get()] { [[maybe_unused]] auto task = pins->load(true); });
    // An app list that comes late (a service away at launch, a new login) may keep the selection it finds.
    QObject::connect(m_yarrow.get(), &YarrowPreference::cachedAppsChanged, m_pins.get(),
                     [pins = m_pins.get()] { [[maybe_unused]] auto task = pins->load(false); });
    [[maybe_unused]] auto task = loadYarrow(*m_yarrow, *m_pins);
}

} // namespace velk
