#include "VelkWindow.h"

#include "AppCommands.h"
#include "MenuBarKeys.h"
#include "TabKeys.h"

#include <Velk/Sessions/FrontSession.h>
#include <Velk/Sessions/SessionStore.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Sessions/VelkTerminalView.h>
#include <Velk/Shell/ScreenFocusOrder.h>
#include <Velk/WindowView/ContentView.h>
#include <Velk/Windows/WindowSessionModel.h>
#include <Velk/Windows/WindowStore.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr QSize defaultSize{1100, 720};

} // namespace

VelkWindow::VelkWindow(WindowID id, SessionStore& store, AppCommands& commands,
                       std::function<void(const WindowID&)> openWindow)
    : m_model(std::make_unique<WindowSessionModel>(id, store, WindowStore::shared()))
    , m_store(store)
    , m_commands(commands)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The window store finds the key window's model through this.
    setProperty(idProperty.data(), id.value.toString(QUuid::WithoutBraces).toUpper());
    setWindowTitle(u"Velk"_s);
    resize(defaultSize);
    m_content = new ContentView(*m_model, std::move(openWindow), this);
    m_content->setOpenSettings([&commands] { commands.settings.trigger(); });
    setCentralWidget(m_content);
    buildMenus(commands);

    connect(m_model.get(), &WindowSessionModel::viewModeChanged, this, &VelkWindow::showViewMode);
    connect(m_model.get(), &WindowSessionModel::changed, this, [this] {
        showTitle();
        m_commands.refreshEnabled();
    });
    showViewMode();
}

VelkWindow::~VelkWindow()
{
    FrontSession::windowShows(*this, nullptr);
    // The root view hands the terminal views back to their sessions before the model goes.
    delete m_content;
    WindowStore::shared().removeModel(m_model->id());
}

void VelkWindow::buildMenus(AppCommands& commands)
{
    // No mnemonics: Alt+letter belongs to the program in the terminal. F10, Ctrl+Shift+M or a click opens them.
    auto* menuKeys = new MenuBarKeys(*menuBar(), *this);
    auto* tabKeys = new TabKeys(
        *this,
        [this] {
            m_content->reclaimShownTerminal();
            TerminalSession* shown = m_model->activeSession();
            if (shown && shown->terminalView().window() == this)
                shown->terminalView().focusIfActive();
        },
        [this] { m_content->bringKeyboardHome(); });
    QMenu* file = menuBar()->addMenu(u"File"_s);
    file->addActions({&commands.newWindow, &commands.newTerminal, &commands.newBrowserTab, &commands.showTriage});
    file->addSeparator();
    file->addAction(&commands.closeTab);
    file->addSeparator();
    file->addActions({&commands.nextTerminal, &commands.previousTerminal, &commands.openLocation});
    file->addSeparator();
    file->addActions({&commands.settings, &commands.quit});
    connect(file, &QMenu::aboutToShow, this, [this] { m_commands.refreshEnabled(); });

    QMenu* edit = menuBar()->addMenu(u"Edit"_s);
    edit->addActions({&commands.copy, &commands.paste});
    edit->addSeparator();
    edit->addAction(&commands.newNoteFromSelection);
    QMenu* remind = edit->addMenu(u"Remind Me from Selection"_s);
    remind->addActions({&commands.remindInOneHour, &commands.remindThisEvening, &commands.remindTomorrowMorning,
                        &commands.remindNextWeek});
    remind->addSeparator();
    remind->addAction(&commands.remindPickTime);
    connect(edit, &QMenu::aboutToShow, this, [this, remind] {
        m_commands.refreshClipboard();
        remind->setEnabled(m_commands.selectionCommandsEnabled());
        remind->menuAction()->setToolTip(m_commands.newNoteFromSelection.toolTip());
    });

    QMenu* view = menuBar()->addMenu(u"View"_s);
    view->addAction(&commands.toggleTabOrientation);
    QMenu* appearance = view->addMenu(u"Appearance"_s);
    appearance->addActions({&commands.appearanceAuto, &commands.appearanceLight, &commands.appearanceDark});
    view->addSeparator();
    view->addActions({&menuKeys->openMenuBar, &tabKeys->moveToTabs});

    QMenu* help = menuBar()->addMenu(u"Help"_s);
    help->addAction(&commands.welcome);

    // Menu actions fire their keys only while their menu bar is visible; on the window they fire
    // whether it is or not.
    for (QMenu* menu : {file, edit, remind, view, help}) {
        addActions(menu->actions());
        // A disabled item's tool tip says why it is disabled.
        menu->setToolTipsVisible(true);
    }
    menuKeys->watchMenus();
}

void VelkWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    // The desktop hides a window on another workspace from its window system alone.
    windowHandle()->installEventFilter(this);
    WindowStore::shared().handleAppear(*m_model);
    m_content->windowAppeared();
}

bool VelkWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose)
        FrontSession::windowShows(*this, terminalInSight());
    return QMainWindow::eventFilter(watched, event);
}

void VelkWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_content->bringKeyboardHome();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool VelkWindow::focusNextPrevChild(bool next)
{
    QWidget* to = screenFocusOrder::step(*this, QApplication::focusWidget(), next);
    if (!to)
        return QMainWindow::focusNextPrevChild(next);
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void VelkWindow::closeEvent(QCloseEvent* event)
{
    WindowStore& windows = WindowStore::shared();
    if (windows.isQuitting()) {
        // On the way out the terminals end with the process, once the session files hold them.
        windows.removeModel(m_model->id());
    } else if (!isOnlyWindow()) {
        // Terminals another window shows live on there; the others end with this one.
        QList<TerminalSession*> ending = m_model->terminalSessions();
        ending.removeIf([&windows](TerminalSession* session) { return windows.windowModels(session->id()).size() > 1; });
        if (!windows.confirmClose(CloseScope::window, ending)) {
            event->ignore();
            return;
        }
        m_model->closeWindow();
    } else {
        // The last window going quits Velk, which ends every terminal, shown or not, even while
        // the settings window stays open.
        if (!windows.confirmQuit(m_store.sessions())) {
            event->ignore();
            return;
        }
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        windows.removeModel(m_model->id());
    }
    QMainWindow::closeEvent(event);
}

void VelkWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        FrontSession::windowShows(*this, terminalInSight());
    if (event->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    m_content->reclaimShownTerminal();
    FrontSession::windowCameToFront(*this, terminalInSight());
    m_commands.refreshEnabled();
}

bool VelkWindow::isOnlyWindow() const
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && qobject_cast<VelkWindow*>(window) && window->isVisible())
            return false;
    return true;
}

TerminalSession* VelkWindow::terminalInSight() const
{
    const QWindow* handle = windowHandle();
    if (isMinimized() || !isVisible() || (handle && !handle->isExposed()))
        return nullptr;
    return m_model->activeSession();
}

void VelkWindow::showTitle()
{
    TerminalSession* shown = m_model->activeSession();
    setWindowTitle(shown ? shown->displayTitle() : u"Velk"_s);
    if (shown == m_titledSession)
        return;
    // A rename and the program's own title show at once, not at the next change of tab.
    disconnect(m_titleConnection);
    disconnect(m_customizationConnection);
    m_titledSession = shown;
    if (!shown)
        return;
    m_titleConnection = connect(shown, &TerminalSession::titleChanged, this, &VelkWindow::showTitle);
    m_customizationConnection = connect(shown, &TerminalSession::customizationChanged, this, &VelkWindow::showTitle);
}

void VelkWindow::showViewMode()
{
    showTitle();
    // Triage, a browser or the welcome tab in front: no terminal of this window is in sight.
    if (isActiveWindow())
        FrontSession::windowCameToFront(*this, terminalInSight());
    else
        FrontSession::windowShows(*this, terminalInSight());
    m_commands.refreshEnabled();
}

} // namespace velk
