/*
 * Supplies a tab capsule with a terminal session's title, status, tint, glyph, badges and menu,
 * and carries closing and pointer entry back to the window or the session. attach() ties the
 * session's signals to the button, so a change either refreshes the button or gives it new badges.
 * Only the id is copied from the session, which is held weakly and may go first. Methods that
 * dereference the session without a check therefore need isAlive() to hold, while closing and
 * moving work from the id alone.
 */
#include "TerminalTabContent.h"

#include "NewSessionMenuModel.h"
#include "OpenBrowserInTabMenuItem.h"
#include "SessionStatusStyle.h"
#include "TabButton.h"
#include "TabButtonPresenter.h"
#include "TabCustomizePopover.h"

#include <Velk/Attention/RemindMeMenu.h>
#include <Velk/Sessions/AgentBadge.h>
#include <Velk/Sessions/PullRequestBadge.h>
#include <Velk/Sessions/SessionStore.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Settings/MonitoringMenu.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QMenu>
#include <QPainter>

namespace velk {

namespace {

constexpr int iconSide = 14;
constexpr int iconPixels = 12;
constexpr int dotSide = 6;
constexpr int badgeSide = 5;
constexpr qreal badgeOffset = 3;

} // namespace

TerminalTabContent::TerminalTabContent(WindowSessionModel& window, TerminalSession& session,
                                       std::function<void(const QUuid&)> moveToNewWindow)
    : m_window(window)
    , m_session(&session)
    , m_id(session.id())
    , m_moveToNewWindow(std::move(moveToNewWindow))
{
}

void TerminalTabContent::attach(TabButton& button)
{
    // One loop can serve both signals because their member pointers have the same type, which a
    // braced list in a range-for requires.
    for (auto signal : {&TerminalSession::customizationChanged, &TerminalSession::attentionChanged})
        QObject::connect(m_session, signal, &button, &TabButton::refresh);
    QObject::connect(m_session, &TerminalSession::titleChanged, &button, &TabButton::refresh);
    QObject::connect(m_session, &TerminalSession::statusChanged, &button, &TabButton::refresh);
    // The button is the context object, so these connections end with it or with the session. The
    // lambda also captures this object, which therefore has to outlive them.
    const auto showBadges = [this, &button] { button.setBadges(badges()); };
    QObject::connect(m_session, &TerminalSession::pullRequestChanged, &button, showBadges);
    QObject::connect(m_session, &TerminalSession::runningAgentChanged, &button, showBadges);
    showBadges();
}

// Makes new, parentless widgets on each call, the pull request's before the agent's. attach()
// hands them straight to setBadges(); a session that is gone gives an empty list.
QList<QWidget*> TerminalTabContent::badges() const
{
    QList<QWidget*> badges;
    if (m_session && m_session->pullRequest())
        badges.append(new PullRequestBadge(*m_session->pullRequest()));
    if (m_session && m_session->runningAgent())
        badges.append(new AgentBadge(*m_session->runningAgent()));
    return badges;
}

QString TerminalTabContent::title() const
{
    return m_session->displayTitle();
}

QString TerminalTabContent::statusText() const
{
    return SessionStatusStyle::statusText(*m_session);
}

std::optional<sync::TabTint> TerminalTabContent::tint() const
{
    return m_session->tintColorID();
}

int TerminalTabContent::glyphSide() const
{
    // Checks for a missing session, unlike paintGlyph(): without a session the side is the dot's
    // 6, with an icon it is 14.
    return m_session && m_session->iconSymbolName() ? iconSide : dotSide;
}

void TerminalTabContent::paintGlyph(QPainter& painter, const QRectF& frame, Appearance appearance) const
{
    const QColor status = SessionStatusStyle::statusColor(*m_session).resolve(appearance);
    painter.setPen(Qt::NoPen);
    if (!m_session->iconSymbolName()) {
        painter.setBrush(status);
        // Centred whatever the frame's size: in a 14-wide frame the dot runs from 4 to 10, in a
        // 6-wide one it fills the frame.
        painter.drawEllipse(QRectF(frame.center() - QPointF(dotSide / 2.0, dotSide / 2.0), QSizeF(dotSide, dotSide)));
        return;
    }
    const QColor colour = TabButtonPresenter::terminalIconColor(*m_session).resolve(appearance);
    // The image is smaller than the icon's frame: 12 in 14 leaves a margin of 1 on each side.
    const QRectF image(frame.center() - QPointF(iconPixels / 2.0, iconPixels / 2.0), QSizeF(iconPixels, iconPixels));
    painter.drawImage(image, SymbolImage::render(*m_session->iconSymbolName(), QSize(iconPixels, iconPixels), colour,
                                                 SymbolImage::targetPixelRatio(painter)));
    if (!SessionStatusStyle::showsStatusBadge(*m_session))
        return;
    // The badge's centre lies 3 to the right of the frame's top right corner and 3 above it. For a
    // frame from 0 to 14 the badge spans 14.5 to 19.5 across and -5.5 to -0.5 down, wholly outside
    // the frame, so the painter must not be clipped to it.
    const QRectF badge(frame.right() - badgeSide / 2.0 + badgeOffset, frame.top() - badgeSide / 2.0 - badgeOffset,
                       badgeSide, badgeSide);
    painter.setBrush(status);
    painter.drawEllipse(badge);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::cardBackground().resolve(appearance), 0.5));
    // The inset is half the pen's width of 0.5, which keeps the outline's outer edge on the
    // badge's own edge.
    painter.drawEllipse(badge.adjusted(0.25, 0.25, -0.25, -0.25));
}

void TerminalTabContent::close()
{
    m_window.requestCloseTerminalTab(m_id);
}

void TerminalTabContent::pointerEntered()
{
    m_session->refreshPullRequest();
}

// The presenter decides which entries appear and in what order; this method only turns each into
// an action or submenu. It is told whether there is a pull request and a policy store, and the
// monitoring case dereferences the store on the strength of that.
void TerminalTabContent::fillMenu(QMenu& menu, TabButton& button)
{
    MonitoringPolicyStore* policies = m_window.store().monitoringPolicyStore();
    using Action = TabMenuEntry::Action;
    for (const TabMenuEntry& entry :
         TabButtonPresenter::terminalMenu(m_session->pullRequest().has_value(), policies != nullptr)) {
        switch (entry.action) {
        case Action::separator:
            menu.addSeparator();
            break;
        case Action::moveToNewWindow:
            QObject::connect(menu.addAction(entry.title), &QAction::triggered, &button, [this] {
                if (m_moveToNewWindow)
                    m_moveToNewWindow(m_id);
            });
            break;
        case Action::openBrowserInTab:
            OpenBrowserInTabMenuItem::add(menu, m_window, *m_session);
            break;
        case Action::customize:
            QObject::connect(menu.addAction(entry.title), &QAction::triggered, &button, &TabButton::showCustomize);
            break;
        case Action::monitoring:
            // QMenu::addMenu() does not take ownership of a submenu, so the outer menu is passed
            // along to it.
            menu.addMenu(new MonitoringMenu(*policies, m_id, &menu));
            break;
        case Action::openPullRequest:
            // No action comes back when there is nothing to open, and the menu then gets no row
            // for it.
            if (QAction* open = PullRequestBadge::openInBrowserMenuItem(m_session->pullRequest(), &menu))
                menu.addAction(open);
            break;
        case Action::openHere:
            // The title is copied because the entry is gone once the loop ends, long before the
            // action is triggered. The session is checked again since it may end while the menu is
            // open.
            QObject::connect(menu.addAction(entry.title), &QAction::triggered, &button, [this, title = entry.title] {
                if (m_session)
                    NewSessionMenuModel::openHere(m_window, *m_session, title);
            });
            break;
        case Action::remindMe:
            menu.addMenu(new RemindMeMenu(*m_session, &menu));
            break;
        }
    }
}

TabCustomizePopover* TerminalTabContent::makeCustomizePopover(QWidget* parent)
{
    return new TabCustomizePopover(*m_session, parent);
}

} // namespace velk
