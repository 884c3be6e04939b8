#include "ContentView.h"

#include "BrowserTabViews.h"
#include "MarkdownSplitPane.h"
#include "RightPaneSlot.h"
#include "SidebarResizer.h"
#include "TerminalContainerView.h"
#include "WindowDragArea.h"

#include <Velk/Documents/MarkdownController.h>
#include <Velk/Documents/MarkdownPaneView.h>
#include <Velk/Browser/BrowserTabView.h>
#include <Velk/Detection/LLMPreference.h>
#include <Velk/Detection/LocalLLM.h>
#include <Velk/Sessions/SessionStore.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Sessions/VelkTerminalView.h>
#include <Velk/Shell/AccessibleChoice.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SelectableTab.h>
#include <Velk/Sidebar/LayoutSwitcher.h>
#include <Velk/TopBar/TopBarView.h>
#include <Velk/Triage/TriageView.h>
#include <Velk/Sidebar/SidebarView.h>
#include <Velk/Tabs/TabStrip.h>
#include <Velk/Welcome/WelcomeTabView.h>
#include <Velk/Windows/WelcomeTabModel.h>
#include <Velk/Windows/WindowSessionModel.h>
#include <Velk/Windows/WindowStore.h>
#include <Velk/Yarrow/Changes/ChangesView.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Pins/PinsStore.h>
#include <Velk/Yarrow/Plan/PlanView.h>
#include <Velk/Yarrow/Plan/SpecPaneFollowsProduct.h>
#include <Velk/Yarrow/Updates/UpdatesView.h>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

ContentView::ContentView(WindowSessionModel& model, std::function<void(const WindowID&)> openWindow, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_openWindow(std::move(openWindow))
{
    setMinimumSize(minimumSize);

    m_mainRegion = new QWidget(this);
    auto* regionLayout = new QHBoxLayout(m_mainRegion);
    regionLayout->setContentsMargins(0, 0, 0, 0);
    regionLayout->setSpacing(0);
    m_mainArea = new QWidget(m_mainRegion);
    m_mainStack = new QStackedLayout(m_mainArea);
    m_page = new QLabel(m_mainArea);
    m_page->setAlignment(Qt::AlignCenter);
    m_mainStack->addWidget(m_page);
    m_browserTabs = new BrowserTabViews(model, *m_mainStack, *m_mainArea);
    regionLayout->addWidget(m_mainArea, 1);
    m_markdownPane = new MarkdownSplitPane([this] { focusShownTerminal(); }, m_mainRegion);
    regionLayout->addWidget(m_markdownPane);
    MarkdownController& markdown = model.markdownController();
    auto* markdownLayout = new QVBoxLayout(&m_markdownPane->content());
    markdownLayout->setContentsMargins(0, 0, 0, 0);
    markdownLayout->addWidget(new MarkdownPaneView(markdown, [&markdown] { markdown.close(); }, &m_markdownPane->content()));
    connect(&markdown, &MarkdownController::pathChanged, this,
            [this, &markdown] { m_markdownPane->setOpen(markdown.path().has_value()); });
    if (YarrowPreference::hasShared())
        closeSpecsWithTheProduct(YarrowPreference::shared(), markdown);

    m_topBar = new TopBarView(model, [this](const QUuid& id) { moveToNewWindow(id); }, this);
    m_chrome = new WindowDragArea(this);
    m_sidebar = new SidebarView(model, [this](const QUuid& id) { moveToNewWindow(id); }, m_chrome);
    m_resizer = new SidebarResizer(this);

    connect(m_resizer, &SidebarResizer::widthChanged, this, &ContentView::layoutChrome);
    connect(&m_model, &WindowSessionModel::tabsChanged, this, &ContentView::syncContainers);
    connect(&m_model, &WindowSessionModel::viewModeChanged, this, &ContentView::showViewMode);
    connect(&m_model, &WindowSessionModel::verticalTabsChanged, this, &ContentView::layoutChrome);
    connect(&m_model, &WindowSessionModel::changed, this, &ContentView::syncContainers);
    syncContainers();
    showViewMode();
    layoutChrome();
}

ContentView::~ContentView()
{
    // Containers hand the terminal views back to their sessions before the widgets go.
    qDeleteAll(m_containers);
}

TerminalContainerView* ContentView::container(const QUuid& sessionID) const
{
    return m_containers.value(sessionID);
}

void ContentView::windowAppeared()
{
    m_appeared = true;
    // Only triage waits for this moment; every other mode was shown when it was set.
    if (m_model.viewMode().kind == ViewMode::Kind::triage)
        showViewMode();
}

TriageView& ContentView::triageView()
{
    if (!m_triage) {
        m_triage = new TriageView(m_model, LLMPreference::shared(), LocalLLM::shared(), m_mainArea);
        m_mainStack->addWidget(m_triage);
    }
    return *m_triage;
}

TabStrip& ContentView::tabStrip() const
{
    return m_topBar->tabStrip();
}

QRect ContentView::mainRegionGeometry() const
{
    return m_mainRegion->geometry();
}

void ContentView::syncContainers()
{
    QHash<QUuid, TerminalSession*> wanted;
    for (TerminalSession* session : m_model.terminalSessions())
        wanted.insert(session->id(), session);
    for (auto entry = m_containers.begin(); entry != m_containers.end();) {
        if (wanted.contains(entry.key()) && entry.value()->session()) {
            ++entry;
            continue;
        }
        delete entry.value();
        entry = m_containers.erase(entry);
    }
    bool added = false;
    for (TerminalSession* session : wanted) {
        if (m_containers.contains(session->id()))
            continue;
        auto* container = new TerminalContainerView(*session, m_mainArea);
        container->rightPane().setThemeTint(m_model.themeTint());
        m_mainStack->addWidget(container);
        m_containers.insert(session->id(), container);
        added = true;
    }
    m_browserTabs->sync();
    // A browser tab selected before it was listed gets its view once it is.
    const ViewMode mode = m_model.viewMode();
    if (mode.kind == ViewMode::Kind::browser && !m_browserTabs->view(mode.id))
        added = true;
    if (added || m_mainStack->currentWidget() == nullptr)
        showViewMode();
}

void ContentView::showViewMode()
{
    // Outside the views (a pill of the bar, a tab), the control that showed this view keeps the keyboard.
    const QPointer<QWidget> control = window()->focusWidget();
    const ViewMode mode = m_model.viewMode();
    showChanges(mode.kind == ViewMode::Kind::changes && YarrowPreference::hasShared() && PinsStore::hasShared());
    showWelcome(mode.kind == ViewMode::Kind::welcome && m_model.welcomeModel() && m_model.welcomeModel()->id() == mode.id);
    showYarrowScreen(mode.kind);
    TerminalContainerView* shown = mode.kind == ViewMode::Kind::terminal ? m_containers.value(mode.id) : nullptr;
    BrowserTabView* browser = m_browserTabs->activate(mode);
    for (TerminalContainerView* container : std::as_const(m_containers))
        if (container != shown)
            container->setActive(false);
    if (shown) {
        m_mainStack->setCurrentWidget(shown);
        shown->setActive(true);
        // On the next turn, once the container is laid out and visible.
        QTimer::singleShot(0, shown, [shown] {
            if (!shown->isActive() || !shown->session())
                return;
            VelkTerminalView& view = shown->session()->terminalView();
            view.setSessionActive(true);
            view.focusIfActive();
        });
    } else if (m_changes) {
        m_mainStack->setCurrentWidget(m_changes);
    } else if (browser) {
        m_mainStack->setCurrentWidget(browser);
    } else if (m_welcome) {
        m_mainStack->setCurrentWidget(m_welcome);
    } else if (m_plan) {
        m_mainStack->setCurrentWidget(m_plan);
    } else if (m_updates) {
        m_mainStack->setCurrentWidget(m_updates);
    } else if (mode.kind == ViewMode::Kind::triage && m_appeared) {
        m_mainStack->setCurrentWidget(&triageView());
    } else {
        m_page->clear();
        m_mainStack->setCurrentWidget(m_page);
    }
    // A browser tab keeps the keyboard inside it (it focuses its field itself) and the welcome tour
    // takes it as a terminal would; elsewhere no control of a hidden view keeps it.
    if (shown)
        return;
    if (m_welcome && m_mainStack->currentWidget() == m_welcome) {
        m_welcome->takeKeyboard();
        return;
    }
    QWidget* focused = window()->focusWidget();
    if (focused && browser && browser->isAncestorOf(focused))
        return;
    if (control && control->isVisible() && !m_mainArea->isAncestorOf(control)) {
        control->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (focused)
        focused->clearFocus();
}

void ContentView::showChanges(bool shown)
{
    // Every opening of the board starts from a new model and a fresh load.
    if (!shown) {
        // The board may be what asked for the change (a pull request opened beside a terminal): it
        // goes once that call has returned.
        if (m_changes) {
            m_mainStack->removeWidget(m_changes);
            m_changes->hide();
            m_changes->deleteLater();
            m_changes = nullptr;
        }
        return;
    }
    if (m_changes)
        return;
    m_changes = new ChangesView({YarrowPreference::shared(), PinsStore::shared(), m_openSettings}, &m_model, m_mainArea);
    // Said where Esc leaves the keyboard on the screen itself.
    m_changes->setAccessibleName(u"Changes"_s);
    m_mainStack->addWidget(m_changes);
}

void ContentView::showWelcome(bool shown)
{
    // Every showing of the welcome tab starts a new view on the model's page; a card or Done may be
    // what closes it, so it goes once that call has returned.
    if (!shown) {
        if (m_welcome) {
            m_mainStack->removeWidget(m_welcome);
            m_welcome->hide();
            m_welcome->deleteLater();
            m_welcome = nullptr;
        }
        return;
    }
    if (m_welcome)
        return;
    m_welcome = new WelcomeTabView(m_model, *m_model.welcomeModel(), m_mainArea);
    m_welcome->setAccessibleName(u"Welcome"_s);
    m_mainStack->addWidget(m_welcome);
}

void ContentView::showYarrowScreen(ViewMode::Kind kind)
{
    // Each screen is made anew whenever its mode is entered, so it starts afresh, and goes when it is left.
    const bool services = YarrowPreference::hasShared() && PinsStore::hasShared();
    if (m_plan && kind != ViewMode::Kind::plan) {
        m_mainStack->removeWidget(m_plan);
        m_plan->hide();
        m_plan->deleteLater();
        m_plan = nullptr;
    }
    if (!m_plan && kind == ViewMode::Kind::plan && services) {
        m_plan = new PlanView(YarrowPreference::shared(), PinsStore::shared(), m_model.markdownController(), m_mainArea);
        m_plan->setAccessibleName(u"Plan"_s);
        m_mainStack->addWidget(m_plan);
    }
    if (m_updates && kind != ViewMode::Kind::updates) {
        m_mainStack->removeWidget(m_updates);
        m_updates->hide();
        m_updates->deleteLater();
        m_updates = nullptr;
    }
    if (!m_updates && kind == ViewMode::Kind::updates && services) {
        m_updates = new UpdatesView(YarrowPreference::shared(), PinsStore::shared(), m_openSettings, {}, m_mainArea);
        m_updates->setAccessibleName(u"Updates"_s);
        m_mainStack->addWidget(m_updates);
    }
}

namespace {

// What a control says it is: its accessible name, else its text, else its tooltip.
QString controlName(const QWidget& widget)
{
    if (!widget.accessibleName().isEmpty())
        return widget.accessibleName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget); button && !button->text().isEmpty())
        return button->text();
    return widget.toolTip();
}

// Where the keyboard goes in the bar that takes over from the one it was in: the same tab, else the
// control of the same kind and name, else the layout switcher's chosen layout.
QWidget* counterpart(const QWidget& focused, const QWidget& bar, const LayoutSwitcher& switcher)
{
    const QList<QWidget*> candidates = bar.findChildren<QWidget*>();
    const auto reachable = [&bar](const QWidget* widget) {
        return widget->isVisibleTo(&bar) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
    };
    if (const auto* tab = dynamic_cast<const SelectableTab*>(&focused); tab && !tab->tabID().isNull())
        for (QWidget* candidate : candidates)
            if (const auto* other = dynamic_cast<const SelectableTab*>(candidate);
                other && other->tabID() == tab->tabID() && reachable(candidate))
                return candidate;
    const QString name = controlName(focused);
    if (!name.isEmpty())
        for (QWidget* candidate : candidates)
            if (candidate->metaObject() == focused.metaObject() && controlName(*candidate) == name && reachable(candidate))
                return candidate;
    for (QAbstractButton* option : {&switcher.horizontalButton(), &switcher.verticalButton()})
        if (const auto* choice = dynamic_cast<const AccessibleChoice*>(option); choice && choice->isChosen())
            return option;
    return &switcher.horizontalButton();
}

} // namespace

void ContentView::layoutChrome()
{
    const bool vertical = m_model.verticalTabs();
    const int sidebarWidth = int(SidebarResizer::storedWidth());
    // A bar that goes while it holds the keyboard would let Qt pass it to whatever control comes
    // next, a terminal's bell among them: the keyboard moves to the bar that takes its place first.
    QWidget* leaving = vertical ? static_cast<QWidget*>(m_topBar) : m_chrome;
    QWidget* focused = window()->focusWidget();
    const bool carry = focused && leaving->isVisible() && leaving->isAncestorOf(focused);
    if (vertical) {
        m_chrome->setGeometry(sidebarInset, sidebarInset, sidebarWidth, height() - 2 * sidebarInset);
        m_resizer->setGeometry(sidebarInset + sidebarWidth - 2, 0, SidebarResizer::stripWidth, height());
        m_mainRegion->setGeometry(sidebarWidth + 2 * sidebarInset, 0, width() - sidebarWidth - 2 * sidebarInset,
                                  height());
    } else {
        m_topBar->setGeometry(0, 0, width(), topBand);
        m_mainRegion->setGeometry(0, topBand, width(), height() - topBand);
    }
    m_sidebar->setGeometry(m_chrome->rect());
    if (vertical) {
        m_chrome->show();
        m_sidebar->show();
    } else {
        m_topBar->show();
    }
    if (carry) {
        QWidget& arriving = vertical ? static_cast<QWidget&>(*m_sidebar) : *m_topBar;
        const LayoutSwitcher& switcher = vertical ? m_sidebar->layoutSwitcher() : m_topBar->layoutSwitcher();
        counterpart(*focused, arriving, switcher)->setFocus(Qt::OtherFocusReason);
    }
    if (vertical) {
        m_topBar->hide();
    } else {
        m_sidebar->hide();
        m_chrome->hide();
    }
    m_resizer->setVisible(vertical);
    m_resizer->raise();
    m_markdownPane->setTotalWidth(m_mainRegion->width());
}

void ContentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChrome();
}

void ContentView::reclaimShownTerminal()
{
    // The login file may have come or gone while the window was in the background.
    m_topBar->refreshYarrowControls();
    const ViewMode mode = m_model.viewMode();
    if (TerminalContainerView* shown = mode.kind == ViewMode::Kind::terminal ? m_containers.value(mode.id) : nullptr)
        shown->reclaimTerminalView();
}

bool ContentView::focusShownTerminal()
{
    const ViewMode mode = m_model.viewMode();
    TerminalContainerView* shown = mode.kind == ViewMode::Kind::terminal ? m_containers.value(mode.id) : nullptr;
    TerminalSession* session = shown ? shown->session() : nullptr;
    if (!session)
        return false;
    session->terminalView().focusIfActive();
    return true;
}

QWidget* ContentView::shownScreenHome() const
{
    QWidget* shown = m_mainStack->currentWidget();
    if (shown && shown == m_triage)
        return m_triage->keyboardHome();
    return shown == m_page ? nullptr : shown;
}

void ContentView::bringKeyboardHome()
{
    if (focusShownTerminal())
        return;
    // The screen itself is no Tab stop (Tab goes on to its first control), but holds the keyboard
    // as the empty triage screen does.
    if (QWidget* home = shownScreenHome(); home && home->isVisible())
        home->setFocus(Qt::OtherFocusReason);
}

void ContentView::keyPressEvent(QKeyEvent* event)
{
    // A key that reaches the window's root went past every control on its way (an open menu, a
    // popover, a field or a page that uses Esc has taken it by then): Esc brings the keyboard home,
    // so that what is typed next reaches the terminal rather than pressing the control the keyboard
    // was on.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        bringKeyboardHome();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ContentView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Appearance appearance = appearanceOf(palette());
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, Palette::chromeBackground().resolve(appearance));
    gradient.setColorAt(1, Palette::chromeBackgroundAlt().resolve(appearance));
    painter.fillRect(rect(), gradient);
}

void ContentView::moveToNewWindow(const QUuid& sessionID)
{
    const WindowID id = WindowID::make();
    const bool wasSelected = m_model.isSelected(sessionID);
    QList<TabEntry> tabs = m_model.tabs();
    tabs.removeIf([&sessionID](const TabEntry& tab) { return tab.id == sessionID; });
    m_model.setTabs(std::move(tabs));
    if (wasSelected)
        m_model.selectFallbackTab();
    WindowStore::shared().setPendingAdoption(id, {sessionID, std::nullopt});
    if (m_openWindow)
        m_openWindow(id);
}

} // namespace velk
