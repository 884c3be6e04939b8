/*
 * Shows one tab as a sidebar row and turns clicks, keys, menu choices and drags on it into calls
 * on the window. Signals from the tab's session lead to refresh, which updates the close button,
 * tooltip, accessible text and badge position, or to rebuildBadges, which remakes the badges and
 * ends in refresh. Painting reads the session's state anew, and a row that finds no session leaves
 * out what depends on it. During a drag, the id kept in the shared SidebarModel links the dragged
 * row to the rows it passes over, which reorder the window's tabs live.
 */
#include "SidebarRow.h"

#include "EasedValue.h"
#include "LoadingSpinner.h"
#include "OpacityFade.h"
#include "SidebarCloseButton.h"
#include "SidebarModel.h"
#include "SidebarRowPresenter.h"
#include "TabDragPayload.h"

#include <Velk/AgentChannel/MonitoringPolicyStore.h>
#include <Velk/Attention/RemindMeMenu.h>
#include <Velk/Browser/BrowserSession.h>
#include <Velk/Sessions/AgentBadge.h>
#include <Velk/Sessions/PullRequestBadge.h>
#include <Velk/Sessions/SessionStore.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Settings/MonitoringMenu.h>
#include <Velk/Shell/FocusRing.h>
#include <Velk/Shell/LiquidGlassModifier.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>
#include <Velk/Shell/TabAccessible.h>
#include <Velk/Tabs/NewSessionMenuModel.h>
#include <Velk/Tabs/OpenBrowserInTabMenuItem.h>
#include <Velk/Tabs/OpenTerminalInTabMenuItems.h>
#include <Velk/Tabs/SessionStatusStyle.h>
#include <Velk/Tabs/PointerOver.h>
#include <Velk/Tabs/TabCustomizePopover.h>
#include <Velk/Tabs/TabDropActions.h>
#include <Velk/Windows/WelcomeTabModel.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QContextMenuEvent>
#include <QDrag>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// Shared by the size hint, the placing of child widgets and the painting, so that these line up:
// text and badges both start at 10 + 10 + 8 = 28 from the left edge.
constexpr int padX = 10;
constexpr int padY = 7;
constexpr int iconSide = 10;
constexpr int spacing = 8;
constexpr int closeSide = 16;
constexpr std::chrono::milliseconds hoverFadeTime{100};
constexpr std::chrono::milliseconds agentFadeTime{250};

QFont sized(QFont font, int pixels, QFont::Weight weight)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

// Subscribes to the session that the store holds now. Signals that can change the badges go to
// rebuildBadges, the others to refresh.
SidebarRow::SidebarRow(WindowSessionModel& window, SidebarModel& sidebar, TabEntry tab, bool inTray, Actions actions,
                       QWidget* parent)
    : QWidget(parent)
    , m_window(window)
    , m_sidebar(sidebar)
    , m_tab(tab)
    , m_inTray(inTray)
    , m_actions(std::move(actions))
{
    setAttribute(Qt::WA_Hover);
    // Reached with Tab only: a click must leave the keyboard with the terminal.
    setFocusPolicy(Qt::TabFocus);
    TabAccessible::install();
    // Tray rows take no drops, just as mouseMoveEvent starts no drag from them.
    setAcceptDrops(!inTray);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_closeButton = new SidebarCloseButton(this);
    connect(m_closeButton, &QAbstractButton::clicked, this, &SidebarRow::close);
    m_badges = new QWidget(this);
    m_badgeLayout = new QHBoxLayout(m_badges);
    m_badgeLayout->setContentsMargins(0, 0, 0, 0);
    m_badgeLayout->setSpacing(4);
    // Follows m_hovered with a short ease; paintEvent reads its value for the tint wash and the
    // title's opacity, while the close button switches at once.
    m_hover = new EasedValue(*this, hoverFadeTime);

    connect(&window, &WindowSessionModel::viewModeChanged, this, &SidebarRow::refresh);
    if (TerminalSession* session = terminal()) {
        // A braced list has a single element type, so this loop can take only signals of the same
        // signature.
        for (auto signal : {&TerminalSession::customizationChanged, &TerminalSession::attentionChanged,
                            &TerminalSession::detectedRoleChanged})
            connect(session, signal, this, &SidebarRow::refresh);
        connect(session, &TerminalSession::titleChanged, this, &SidebarRow::refresh);
        connect(session, &TerminalSession::statusChanged, this, &SidebarRow::refresh);
        connect(session, &TerminalSession::pinChanged, this, &SidebarRow::refresh);
        connect(session, &TerminalSession::repoNameChanged, this, &SidebarRow::rebuildBadges);
        connect(session, &TerminalSession::pullRequestChanged, this, &SidebarRow::rebuildBadges);
        connect(session, &TerminalSession::runningAgentChanged, this, &SidebarRow::rebuildBadges);
    } else if (BrowserSession* browser = window.store().browserSession(tab.id)) {
        for (auto signal : {&BrowserSession::titleChanged, &BrowserSession::customTitleChanged,
                            &BrowserSession::urlChanged, &BrowserSession::iconSymbolNameChanged,
                            &BrowserSession::tintColorIDChanged, &BrowserSession::faviconChanged})
            connect(browser, signal, this, &SidebarRow::refresh);
        m_spinner = new LoadingSpinner(*this);
        // The page may be loading already, and loadingChanged tells of later changes only.
        m_spinner->setSpinning(browser->isLoading());
        // The captured browser is also the sender, so the connection ends with it and the lambda
        // cannot run on a deleted session.
        connect(browser, &BrowserSession::loadingChanged, this,
                [this, browser] { m_spinner->setSpinning(browser->isLoading()); });
    }
    // Must come last: it uses the badge layout and, through refresh, the close button. It also
    // gives the row its first tooltip and accessible text.
    rebuildBadges();
}

SidebarRow::~SidebarRow()
{
    // An open customization popup is a child, which QWidget's destructor deletes after this row's
    // own parts are gone: its end must not reach back into the row.
    if (m_customize)
        m_customize->disconnect(this);
}

// Gives null without asking the store when the tab is of another kind, so a result that is not
// null also tells the caller that this is a terminal's row.
TerminalSession* SidebarRow::terminal() const
{
    return m_tab.kind == TabEntry::Kind::terminal ? m_window.store().session(m_tab.id) : nullptr;
}

// Compares with the window on each call instead of keeping a flag; viewModeChanged runs refresh,
// so the old and the new row both repaint.
bool SidebarRow::isSelected() const
{
    return m_window.viewMode() == m_tab.viewMode();
}

QString SidebarRow::titleText() const
{
    if (const TerminalSession* session = terminal())
        return SidebarRowPresenter::rowTitle(*session);
    // A browser tab whose session is not found falls through to the last line and gets an empty
    // title.
    if (m_tab.kind == TabEntry::Kind::browser)
        if (const BrowserSession* browser = m_window.store().browserSession(m_tab.id))
            return browserRowTitle(*browser);
    return m_tab.kind == TabEntry::Kind::welcome ? u"Welcome"_s : QString();
}

QString SidebarRow::tooltipText() const
{
    if (const TerminalSession* session = terminal())
        return SidebarRowPresenter::helpText(*session);
    if (m_tab.kind == TabEntry::Kind::browser)
        if (const BrowserSession* browser = m_window.store().browserSession(m_tab.id))
            return browser->url() ? browser->url()->toString() : browserRowTitle(*browser);
    return {};
}

// Places the close button and the badges by hand from the row's width and height, which is why a
// resize has to come through here as well as hover, selection and session changes.
void SidebarRow::refresh()
{
    const bool showClose = m_hovered || isSelected();
    m_closeButton->setVisible(showClose);
    static_cast<SidebarCloseButton*>(m_closeButton)->setRowHovered(m_hovered);
    // At 200 × 30 the button's corner is at x = 200 - 10 - 16 = 174 and y = (30 - 16) / 2 = 7.
    m_closeButton->move(width() - padX - closeSide, (height() - closeSide) / 2);
    setToolTip(tooltipText());
    const TerminalSession* session = terminal();
    TabAccessible::describe(*this, titleText(), session ? SessionStatusStyle::statusText(*session) : QString());
    // Must be the font paintEvent uses for the second line, or the badges would not start right
    // after the repository name: a name 60 wide puts them at 28 + 60 + 4 = 92.
    const QFontMetrics second(sized(font(), 10, QFont::Normal));
    int badgeX = padX + iconSide + spacing;
    if (session && session->repoName())
        badgeX += second.horizontalAdvance(*session->repoName()) + 4;
    const QSize badges = m_badges->sizeHint();
    // Bottom-aligned to the same padding as the painted second line.
    m_badges->setGeometry(badgeX, height() - padY - badges.height(), badges.width(), badges.height());
    update();
}

// Remakes the pull request badge on each call but keeps the agent's badge while its kind is
// unchanged. Without a second line there is no agent either, so a badge still showing then fades
// out.
void SidebarRow::rebuildBadges()
{
    const TerminalSession* session = terminal();
    const bool secondLine = session && SidebarRowPresenter::hasSecondLine(*session);
    const std::optional<detect::AgentKind> agent = secondLine ? session->runningAgent() : std::nullopt;
    // The agent's badge stays while the same agent runs, so only a change of agent fades.
    AgentBadge* leaving = m_agentBadge && m_agentBadge->kind() != agent ? m_agentBadge : nullptr;
    // Deleting a layout item does not delete its widget, so badges are deleted separately.
    // m_agentBadge still points to a leaving badge here, which spares it for its fade; clearing
    // the pointer before this loop would delete it at once.
    while (QLayoutItem* item = m_badgeLayout->takeAt(0)) {
        if (item->widget() != m_agentBadge)
            delete item->widget();
        delete item;
    }
    if (leaving) {
        m_agentBadge = nullptr;
        // fadeOpacity deletes the badge when the fade ends, so the row must have let go of its
        // pointer by now.
        fadeOpacity(*leaving, *this, agentFadeTime, false);
    }
    if (secondLine && session->pullRequest())
        m_badgeLayout->addWidget(new PullRequestBadge(*session->pullRequest(), m_badges));
    if (agent) {
        if (!m_agentBadge) {
            m_agentBadge = new AgentBadge(*agent, m_badges);
            fadeOpacity(*m_agentBadge, *this, agentFadeTime, true);
        }
        // A kept badge was taken out of the layout above and goes back in here, after the pull
        // request's.
        m_badgeLayout->addWidget(m_agentBadge);
    }
    // Has to precede updateGeometry: sizeHint counts the badges' height only while they are
    // visible.
    m_badges->setVisible(m_badgeLayout->count() > 0);
    updateGeometry();
    refresh();
}

QSize SidebarRow::sizeHint() const
{
    // The same test as in paintEvent; the two must agree, or the text would be laid out for a
    // height the row does not have.
    const bool twoLines = [this] {
        if (const TerminalSession* session = terminal())
            return SidebarRowPresenter::hasSecondLine(*session);
        if (m_tab.kind == TabEntry::Kind::browser)
            if (const BrowserSession* browser = m_window.store().browserSession(m_tab.id))
                return browser->url() && !browser->url()->host().isEmpty();
        return false;
    }();
    const int title = QFontMetrics(sized(font(), 12, QFont::Medium)).height();
    const int second = std::max(QFontMetrics(sized(font(), 10, QFont::Normal)).height(),
                                m_badges->isVisible() ? m_badges->sizeHint().height() : 0);
    return {160, 2 * padY + title + (twoLines ? 1 + second : 0)};
}

// The width may shrink far below the hint, since the texts are elided, but the height may not.
QSize SidebarRow::minimumSizeHint() const
{
    return {60, sizeHint().height()};
}

// Picks a single picture by the tab's kind. For a terminal, the session's own symbol goes before
// the presenter's leading symbol, and a plain dot in the status colour remains when there is
// neither.
void SidebarRow::paintIcon(QPainter& painter, const QRectF& frame) const
{
    const Appearance appearance = appearanceOf(palette());
    const qreal ratio = SymbolImage::targetPixelRatio(painter);
    // Centres a 9 × 9 symbol in the 10 × 10 frame: a frame at (10, 7) has its centre at (15, 12),
    // so the image starts at (10.5, 7.5).
    auto drawSymbol = [&](const QString& name, const QColor& colour) {
        painter.drawImage(QRectF(frame.center() - QPointF(4.5, 4.5), QSizeF(9, 9)),
                          SymbolImage::render(name, QSize(9, 9), colour, ratio));
    };
    if (m_tab.kind == TabEntry::Kind::welcome) {
        drawSymbol(u"hand.wave"_s, Palette::textSecondary().resolve(appearance));
        return;
    }
    if (m_tab.kind == TabEntry::Kind::browser) {
        const BrowserSession* browser = m_window.store().browserSession(m_tab.id);
        if (!browser)
            return;
        const QColor colour = browser->tintColorID() ? tabTintColor(*browser->tintColorID()).resolve(appearance)
                                                     : Palette::textSecondary().resolve(appearance);
        switch (browserRowIcon(browser->isLoading(), browser->iconSymbolName().has_value(),
                               !browser->favicon().isNull())) {
        case BrowserRowIcon::spinner:
            if (m_spinner)
                m_spinner->paint(painter, frame, Palette::textSecondary().resolve(appearance));
            break;
        case BrowserRowIcon::symbol:
            drawSymbol(*browser->iconSymbolName(), colour);
            break;
        case BrowserRowIcon::favicon: {
            QPainterPath corners;
            corners.addRoundedRect(frame, 2, 2);
            // Without the save and restore, the clip would stay on the painter and cut off the
            // title that paintEvent draws next.
            painter.save();
            painter.setClipPath(corners);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(frame, browser->favicon());
            painter.restore();
            break;
        }
        case BrowserRowIcon::globe:
            drawSymbol(u"globe"_s, colour);
            break;
        }
        return;
    }
    const TerminalSession* session = terminal();
    if (!session)
        return;
    const QColor status = SessionStatusStyle::statusColor(*session).resolve(appearance);
    if (session->iconSymbolName()) {
        drawSymbol(*session->iconSymbolName(),
                   session->tintColorID() ? tabTintColor(*session->tintColorID()).resolve(appearance) : status);
        // The symbol may be in the session's tint, which hides the status colour, so a dot can
        // carry it instead. It sits just off the upper right corner: a frame from (10, 8) to (20,
        // 18) puts it at x 20 to 24, y 4 to 8.
        if (SessionStatusStyle::showsStatusBadge(*session)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(status);
            painter.drawEllipse(QRectF(frame.right() - 2 + 2, frame.top() - 2 - 2, 4, 4));
        }
        return;
    }
    if (const auto symbol = SidebarRowPresenter::leadingSymbol(*session)) {
        drawSymbol(*symbol, status);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(status);
    // Two pixels off each side leave a dot 6 across in the 10-pixel frame.
    painter.drawEllipse(frame.adjusted(2, 2, -2, -2));
}

void SidebarRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    const QRectF bounds = QRectF(rect());
    const bool selected = isSelected();

    // The theme's tint holds where no session is found, as on the welcome row. A session's own
    // value replaces it even when empty, so an untinted terminal or page gets no wash.
    std::optional<sync::TabTint> tint = m_window.themeTint();
    if (const TerminalSession* session = terminal())
        tint = session->tintColorID();
    else if (const BrowserSession* browser = m_window.store().browserSession(m_tab.id))
        tint = browser->tintColorID();
    LiquidGlassModifier glass;
    glass.active = selected;
    glass.interactive = true;
    const QPainterPath capsule = glass.path(bounds);
    // Filled before the glass is painted, so the wash lies beneath it.
    if (tint)
        painter.fillPath(capsule, withOpacity(tabTintColor(*tint).resolve(appearance),
                                              tintWashOpacity(selected, m_hover->value())));
    glass.paint(painter, bounds, appearance, m_hovered ? GlassInteraction::hovered : GlassInteraction::none);
    // The path runs one pixel inside the row, whose edges would otherwise clip the ring.
    if (hasFocus())
        paintFocusRing(painter, LiquidGlassModifier().path(bounds.adjusted(1, 1, -1, -1)), appearance);

    const QFont titleFont = sized(font(), 12, selected ? QFont::DemiBold : QFont::Medium);
    const QFont secondFont = sized(font(), 10, QFont::Normal);
    const int titleHeight = QFontMetrics(titleFont).height();
    const int textX = padX + iconSide + spacing;
    // refresh decides whether the close button shows, and the text gives way to it: a row 200 wide
    // leaves 200 - 10 - 24 - 28 = 138 for text with the button and 162 without. A very narrow row
    // gets 0, not a negative width.
    const int textRight = width() - padX - (m_closeButton->isVisible() ? closeSide + spacing : 0);
    const int textWidth = std::max(0, textRight - textX);
    QString secondText;
    bool twoLines = false;
    if (const TerminalSession* session = terminal()) {
        twoLines = SidebarRowPresenter::hasSecondLine(*session);
        // A terminal's second line can hold badges alone; the text is then empty and not drawn,
        // but the title still takes the upper line.
        secondText = session->repoName().value_or(QString());
    } else if (const BrowserSession* browser = m_window.store().browserSession(m_tab.id)) {
        twoLines = browser->url() && !browser->url()->host().isEmpty();
        secondText = twoLines ? browser->url()->host() : QString();
    }
    // One line is centred in whatever height the row has, while two lines are tied to the
    // paddings, the title to the top and the second to the bottom.
    const qreal titleTop = twoLines ? padY : (height() - titleHeight) / 2.0;
    const qreal iconCentre = twoLines ? padY + titleHeight / 2.0 : height() / 2.0;
    paintIcon(painter, QRectF(padX, iconCentre - iconSide / 2.0, iconSide, iconSide));

    const QColor primary = Palette::textPrimary().resolve(appearance);
    painter.setFont(titleFont);
    painter.setPen(withOpacity(primary, titleOpacity(selected, m_hover->value())));
    painter.drawText(QRectF(textX, titleTop, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(titleFont).elidedText(titleText(), Qt::ElideRight, textWidth));
    if (twoLines && !secondText.isEmpty()) {
        painter.setFont(secondFont);
        painter.setPen(withOpacity(primary, selected ? 0.7 : 0.55));
        const int secondHeight = QFontMetrics(secondFont).height();
        // Elided in the middle, so both ends of a long repository or host name stay readable.
        painter.drawText(QRectF(textX, height() - padY - secondHeight, textWidth, secondHeight),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(secondFont).elidedText(secondText, Qt::ElideMiddle, textWidth));
    }
}

void SidebarRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refresh();
}

void SidebarRow::enterEvent(QEnterEvent* event)
{
    // A pull request that changes through this comes back by pullRequestChanged, which rebuilds
    // the badges.
    if (TerminalSession* session = terminal())
        session->refreshPullRequest();
    setHovered(true);
    QWidget::enterEvent(event);
}

void SidebarRow::leaveEvent(QEvent* event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

// Besides the enter and leave events, the menu and the customization popup call this when they
// end, often with the state unchanged; the early return then spares a refresh.
void SidebarRow::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_hover->setTarget(hovered ? 1 : 0);
    refresh();
}

void SidebarRow::mousePressEvent(QMouseEvent* event)
{
    // QWidget's own handler would ignore the press and so pass it on to the parent; here it stays
    // with the row.
    m_press.press(*event);
}

void SidebarRow::mouseMoveEvent(QMouseEvent* event)
{
    const bool draggable = !m_inTray && m_tab.kind != TabEntry::Kind::welcome;
    // startDrag returns once the whole drag is over, so nothing is left to do with this move.
    if (draggable && m_press.startsDrag(*event)) {
        startDrag();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void SidebarRow::mouseReleaseEvent(QMouseEvent* event)
{
    // release stands first so that m_press hears of every release, even one outside the row, which
    // is no click.
    const bool click = m_press.release(*event) && rect().contains(event->position().toPoint());
    if (click)
        select();
    QWidget::mouseReleaseEvent(event);
}

// The welcome tab has a call of its own; other tabs are selected by the same view mode that
// isSelected compares.
void SidebarRow::select()
{
    if (m_tab.kind == TabEntry::Kind::welcome)
        m_window.openWelcomeTab();
    else
        m_window.setViewMode(m_tab.viewMode());
}

void SidebarRow::keyPressEvent(QKeyEvent* event)
{
    // Keys that select nothing go on to QWidget, which ignores them and so lets the parent have
    // them.
    if (!selectOnActivationKey(*event))
        QWidget::keyPressEvent(event);
}

// Only asks the window; the row deletes neither the session nor itself.
void SidebarRow::close()
{
    switch (m_tab.kind) {
    case TabEntry::Kind::terminal:
        m_window.requestCloseTerminalTab(m_tab.id);
        break;
    case TabEntry::Kind::browser:
        m_window.closeBrowserTab(m_tab.id);
        break;
    case TabEntry::Kind::welcome:
        m_window.closeWelcomeTab();
        break;
    }
}

void SidebarRow::startDrag()
{
    // Set before exec, which runs until the drag ends: the rows entered meanwhile compare this id
    // in reorderOnto and would refuse to move the tab without it.
    m_sidebar.setDraggedSessionID(m_tab.id);
    auto* data = new QMimeData;
    // The window's id goes along so that rows of another window do not take the tab for one of
    // their own.
    data->setData(TabDragPayload::mimeType, TabDragPayload{m_window.id(), m_tab.id}.encode());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(grab());
    drag->setHotSpot(QPoint(20, height() / 2));
    drag->exec(Qt::MoveAction);
    // A drag that ends anywhere, dropped or not, leaves no tab marked as dragged; and the sidebar
    // regroups, since rows it kept for the drag can go now.
    m_sidebar.setDraggedSessionID(std::nullopt);
    Q_EMIT dragFinished();
}

// Builds the menu from the presenter's entries. A welcome tab, or a tab whose session is not
// found, has no entries and shows no menu.
void SidebarRow::contextMenuEvent(QContextMenuEvent* event)
{
    TerminalSession* session = terminal();
    BrowserSession* browser = m_tab.kind == TabEntry::Kind::browser ? m_window.store().browserSession(m_tab.id) : nullptr;
    QList<SidebarMenuEntry> entries;
    if (session)
        entries = SidebarRowPresenter::contextMenu(*session);
    else if (browser)
        entries = SidebarRowPresenter::browserContextMenu();
    QMenu menu(this);
    for (const SidebarMenuEntry& entry : std::as_const(entries)) {
        // Several cases use session or browser without a check, so each of the presenter's two
        // lists may hold only actions meant for its own kind of tab.
        switch (entry.action) {
        case SidebarMenuEntry::Action::separator:
            menu.addSeparator();
            break;
        case SidebarMenuEntry::Action::moveToNewWindow:
            connect(menu.addAction(entry.title), &QAction::triggered, this, [this] {
                if (m_actions.moveToNewWindow)
                    m_actions.moveToNewWindow(m_tab.id);
            });
            break;
        case SidebarMenuEntry::Action::openBrowserInTab:
            OpenBrowserInTabMenuItem::add(menu, m_window, *session);
            break;
        case SidebarMenuEntry::Action::openTerminalInTab:
            OpenTerminalInTabMenuItems::add(menu, m_window, *browser);
            break;
        case SidebarMenuEntry::Action::customize:
            connect(menu.addAction(entry.title), &QAction::triggered, this, &SidebarRow::showCustomize);
            break;
        case SidebarMenuEntry::Action::triage:
            // Without a policy store the submenu is left out.
            if (MonitoringPolicyStore* policies = m_window.store().monitoringPolicyStore())
                menu.addMenu(new MonitoringMenu(*policies, session->id(), &menu));
            break;
        case SidebarMenuEntry::Action::remindMe:
            menu.addMenu(new RemindMeMenu(*session, &menu));
            break;
        case SidebarMenuEntry::Action::openPullRequest:
            if (QAction* open = PullRequestBadge::openInBrowserMenuItem(session->pullRequest(), &menu))
                menu.addAction(open);
            break;
        case SidebarMenuEntry::Action::openHere:
            // Looks the terminal up again when chosen, so that a session closed while the menu was
            // open is left alone.
            connect(menu.addAction(entry.title), &QAction::triggered, this, [this, title = entry.title] {
                if (TerminalSession* shown = terminal())
                    NewSessionMenuModel::openHere(m_window, *shown, title);
            });
            break;
        case SidebarMenuEntry::Action::pin:
            // Each pin entry must carry a target, which is read here while the menu is built and
            // copied into the lambda.
            connect(menu.addAction(entry.title), &QAction::triggered, this, [this, target = *entry.pinTarget] {
                if (TerminalSession* shown = terminal())
                    shown->setPin(target);
            });
            break;
        }
    }
    if (menu.isEmpty())
        return;
    menu.exec(event->globalPos());
    // The row can miss its leave event while the menu has the pointer, so hover is worked out anew
    // from where the pointer is.
    setHovered(pointerIsOver(*this));
}

void SidebarRow::showCustomize()
{
    QWidget* popover = nullptr;
    if (TerminalSession* session = terminal()) {
        auto* terminalPopover = new TabCustomizePopover(*session, this);
        terminalPopover->showNextTo(*this, Qt::RightEdge);
        popover = terminalPopover;
    } else if (BrowserSession* browser = m_window.store().browserSession(m_tab.id)) {
        auto* browserPopover = new TabCustomizePopover(*browser, this);
        browserPopover->showNextTo(*this, Qt::RightEdge);
        popover = browserPopover;
    }
    // Neither session was found, as on a welcome row.
    if (!popover)
        return;
    // Kept for the destructor, which cuts the connection below if the row goes first.
    m_customize = popover;
    connect(popover, &QObject::destroyed, this, [this] { setHovered(pointerIsOver(*this)); });
}

// Moves the dragged tab to this row's place in the window's order. Returns false and changes
// nothing for a tab of another window, for a payload that is not the drag under way, and for the
// row's own tab.
bool SidebarRow::reorderOnto(const QMimeData* data)
{
    const auto payload = TabDragPayload::decode(data->data(TabDragPayload::mimeType));
    const auto dragged = m_sidebar.draggedSessionID();
    // An empty optional differs from any id, so this also stops when no drag is marked, and
    // dragged can be dereferenced below.
    if (!payload || payload->sourceWindowID != m_window.id() || dragged != payload->sessionID
        || payload->sessionID == m_tab.id)
        return false;
    // Works on a copy and hands the window the finished order in one call. With A, B, C, D,
    // dragging A onto C moves index 0 to 2 and gives B, C, A, D; dragging D onto B moves 3 to 1
    // and gives A, D, B, C.
    QList<TabEntry> tabs = m_window.tabs();
    const auto from = std::find_if(tabs.begin(), tabs.end(), [&](const TabEntry& tab) { return tab.id == *dragged; });
    const auto to = std::find_if(tabs.begin(), tabs.end(), [this](const TabEntry& tab) { return tab == m_tab; });
    if (from == tabs.end() || to == tabs.end())
        return false;
    // Coming from above it lands after this row, from below before it: either way it takes this index.
    tabs.move(from - tabs.begin(), to - tabs.begin());
    m_window.setTabs(std::move(tabs));
    return true;
}

void SidebarRow::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags started by this process: another running Velk cannot hand tabs over.
    if (!event->source() || !event->mimeData()->hasFormat(TabDragPayload::mimeType))
        return;
    event->acceptProposedAction();
    // The order changes on entering, before any drop. A tab from another window is turned down
    // here and waits for dropEvent.
    reorderOnto(event->mimeData());
}

void SidebarRow::dragMoveEvent(QDragMoveEvent* event)
{
    // Needs no test of its own: Qt sends moves only to a widget that accepted the drag when it
    // entered.
    event->acceptProposedAction();
}

void SidebarRow::dropEvent(QDropEvent* event)
{
    // A marked id means the drag began in this sidebar. Otherwise the tab comes from elsewhere in
    // the process and is to be taken in at this row's index, and the drop counts as accepted only
    // if that works.
    if (m_sidebar.draggedSessionID()) {
        // The end of this sidebar's own drag: the live reorder has put the tab in place already.
        m_sidebar.setDraggedSessionID(std::nullopt);
        event->acceptProposedAction();
        return;
    }
    if (TabDropActions::acceptTabDrop(*event->mimeData(), m_window, TabDropActions::indexOf(m_window.tabs(), m_tab.id)))
        event->acceptProposedAction();
}

} // namespace velk
