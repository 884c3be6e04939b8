#include "VelkWindow.h"

#include "AppCommands.h"

#include <Velk/Browser/BrowserSession.h>
#include <Velk/Sessions/FrontSession.h>
#include <Velk/Sessions/SessionStore.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Sessions/VelkTerminalView.h>
#include <Velk/Windows/WindowSessionModel.h>
#include <Velk/Windows/WindowStore.h>

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr QSize defaultSize{1100, 720};

QString browserTitle(const BrowserSession& browser)
{
    if (browser.customTitle() && !browser.customTitle()->isEmpty())
        return *browser.customTitle();
    if (!browser.title().isEmpty() && browser.title() != u"New Tab"_s)
        return browser.title();
    if (browser.url() && !browser.url()->host().isEmpty())
        return browser.url()->host();
    return u"New Tab"_s;
}

} // namespace

VelkWindow::VelkWindow(WindowID id, SessionStore& store, AppCommands& commands)
    : m_model(std::make_unique<WindowSessionModel>(id, store, WindowStore::shared()))
    , m_commands(commands)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The window store finds the key window's model through this.
    setProperty(idProperty.data(), id.value.toString(QUuid::WithoutBraces).toUpper());
    setWindowTitle(u"Velk"_s);
    resize(defaultSize);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabBar = new QTabBar(central);
    m_tabBar->setDocumentMode(true);
    m_tabBar->setExpanding(false);
    m_tabBar->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_tabBar);
    m_main = new QStackedWidget(central);
    m_page = new QLabel(m_main);
    m_page->setAlignment(Qt::AlignCenter);
    m_main->addWidget(m_page);
    layout->addWidget(m_main, 1);
    setCentralWidget(central);
    buildMenus(commands);

    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index < m_model->tabs().size())
            m_model->select(m_model->tabs().at(index));
    });
    connect(m_model.get(), &WindowSessionModel::tabsChanged, this, &VelkWindow::showTabs);
    connect(m_model.get(), &WindowSessionModel::viewModeChanged, this, &VelkWindow::showViewMode);
    connect(m_model.get(), &WindowSessionModel::changed, this, [this] {
        showTabs();
        m_commands.refreshEnabled();
    });
    showViewMode();
}

VelkWindow::~VelkWindow()
{
    releaseTerminalViews();
    WindowStore::shared().removeModel(m_model->id());
}

void VelkWindow::buildMenus(AppCommands& commands)
{
    QMenu* file = menuBar()->addMenu(u"&File"_s);
    file->addActions({&commands.newWindow, &commands.newTerminal, &commands.newBrowserTab, &commands.showTriage});
    file->addSeparator();
    file->addAction(&commands.closeTab);
    file->addSeparator();
    file->addActions({&commands.nextTerminal, &commands.previousTerminal, &commands.openLocation});
    file->addSeparator();
    file->addActions({&commands.settings, &commands.quit});

    QMenu* edit = menuBar()->addMenu(u"&Edit"_s);
    edit->addAction(&commands.newNoteFromSelection);
    QMenu* remind = edit->addMenu(u"Remind Me from Selection"_s);
    remind->addActions({&commands.remindInOneHour, &commands.remindThisEvening, &commands.remindTomorrowMorning,
                        &commands.remindNextWeek});
    remind->addSeparator();
    remind->addAction(&commands.remindPickTime);
    connect(edit, &QMenu::aboutToShow, this, [this, remind] {
        m_commands.refreshEnabled();
        remind->setEnabled(m_commands.selectionCommandsEnabled());
    });

    QMenu* view = menuBar()->addMenu(u"&View"_s);
    view->addAction(&commands.toggleTabOrientation);
    QMenu* appearance = view->addMenu(u"Appearance"_s);
    appearance->addActions({&commands.appearanceAuto, &commands.appearanceLight, &commands.appearanceDark});

    QMenu* help = menuBar()->addMenu(u"&Help"_s);
    help->addAction(&commands.welcome);

    // Menu actions fire their keys only while their menu bar is visible; on the window they fire
    // whether it is or not.
    for (QMenu* menu : {file, edit, remind, view, help})
        addActions(menu->actions());
}

void VelkWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    WindowStore::shared().handleAppear(*m_model);
    showTabs();
    showViewMode();
}

void VelkWindow::closeEvent(QCloseEvent* event)
{
    WindowStore::shared().removeModel(m_model->id());
    QMainWindow::closeEvent(event);
}

void VelkWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    FrontSession::setActiveSession(m_model->activeSession());
    m_commands.refreshEnabled();
}

void VelkWindow::showTabs()
{
    const QSignalBlocker blocker(m_tabBar);
    const QList<TabEntry>& tabs = m_model->tabs();
    while (m_tabBar->count() > tabs.size())
        m_tabBar->removeTab(m_tabBar->count() - 1);
    int selected = -1;
    for (qsizetype index = 0; index < tabs.size(); ++index) {
        const TabEntry& tab = tabs.at(index);
        QString title = u"Welcome"_s;
        if (tab.kind == TabEntry::Kind::terminal) {
            const TerminalSession* session = m_model->store().session(tab.id);
            title = session ? session->displayTitle() : QString();
        } else if (tab.kind == TabEntry::Kind::browser) {
            const BrowserSession* browser = m_model->store().browserSession(tab.id);
            title = browser ? browserTitle(*browser) : QString();
        }
        if (index < m_tabBar->count())
            m_tabBar->setTabText(int(index), title);
        else
            m_tabBar->addTab(title);
        if (tab.viewMode() == m_model->viewMode())
            selected = int(index);
    }
    m_tabBar->setCurrentIndex(selected);
    m_tabBar->setVisible(!tabs.isEmpty());
}

void VelkWindow::showViewMode()
{
    const ViewMode mode = m_model->viewMode();
    for (TerminalSession* session : m_model->terminalSessions())
        if (session->id() != mode.id && session->terminalView().parent() == m_main)
            session->terminalView().setSessionActive(false);

    TerminalSession* shown = nullptr;
    if (mode.kind == ViewMode::Kind::terminal)
        for (TerminalSession* session : m_model->terminalSessions())
            if (session->id() == mode.id)
                shown = session;
    if (shown) {
        VelkTerminalView& view = shown->terminalView();
        if (m_main->indexOf(&view) < 0)
            m_main->addWidget(&view);
        m_main->setCurrentWidget(&view);
        setWindowTitle(shown->displayTitle());
        // Focus once the view is laid out and visible.
        QTimer::singleShot(0, &view, [&view] {
            view.setSessionActive(true);
            view.focusIfActive();
        });
        if (isActiveWindow())
            FrontSession::setActiveSession(shown);
    } else {
        QString text;
        if (mode.kind == ViewMode::Kind::browser) {
            const BrowserSession* browser = m_model->store().browserSession(mode.id);
            text = browser ? browserTitle(*browser) : QString();
        } else if (mode.kind == ViewMode::Kind::welcome) {
            text = u"Welcome to Velk"_s;
        } else if (mode.kind == ViewMode::Kind::triage) {
            text = u"Triage"_s;
        }
        m_page->setText(text);
        m_main->setCurrentWidget(m_page);
        m_page->setFocus();
        setWindowTitle(u"Velk"_s);
    }
    showTabs();
    m_commands.refreshEnabled();
}

void VelkWindow::releaseTerminalViews()
{
    for (int index = m_main->count() - 1; index >= 0; --index) {
        QWidget* widget = m_main->widget(index);
        if (widget == m_page)
            continue;
        m_main->removeWidget(widget);
        widget->setParent(nullptr);
    }
}

} // namespace velk
