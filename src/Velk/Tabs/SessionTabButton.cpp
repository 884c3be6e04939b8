/*
 * Draws one terminal as a capsule in a tab strip and turns pointer, keyboard, drag and menu input
 * into actions on the window model. Session and window signals end in refresh(), which updates the
 * close button, the accessible description, the geometry and the painting; badge changes pass
 * through rebuildBadges() first. sizeHint(), layoutParts() and paintEvent() each walk the same
 * left-to-right sequence of widths, so a change to one has to be made in the others. The session
 * is held weakly and may vanish before the widget does, hence the null checks, while the id stays
 * usable.
 */
#include "SessionTabButton.h"

#include "NewSessionMenuModel.h"
#include "SessionStatusStyle.h"
#include "SessionTabButtonPresenter.h"
#include "TabCustomizePopover.h"
#include "TabDragSource.h"
#include "OpenBrowserInTabMenuItem.h"
#include "PointerOver.h"
#include "TabCloseButton.h"

#include <Velk/Attention/RemindMeMenu.h>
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
#include <Velk/Windows/WindowSessionModel.h>

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int padX = 12;
constexpr int padY = 7;
constexpr int spacing = 7;
constexpr int iconSide = 14;
constexpr int iconPixels = 12;
constexpr int dotSide = 6;
constexpr int badgeSide = 5;
// Moves the badge's centre 3 px right of and 3 px above the icon frame's top right corner.
constexpr qreal badgeOffset = 3;
constexpr int titlePixels = 13;

} // namespace

SessionTabButton::SessionTabButton(WindowSessionModel& window, TerminalSession& session, Actions actions,
                                   QWidget* parent)
    : QWidget(parent)
    , m_window(window)
    , m_session(&session)
    , m_id(session.id())
    , m_actions(std::move(actions))
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Reached with Tab only: a click must leave the keyboard with the terminal.
    setFocusPolicy(Qt::TabFocus);
    TabAccessible::install();
    // The pointer is kept and dereferenced again when a drag starts, so the record has to outlive
    // this button. Without it m_dropTarget stays empty and the drag handlers do nothing.
    if (m_actions.draggedSessionID) {
        m_dropTarget.emplace(m_id, window, *m_actions.draggedSessionID);
        setAcceptDrops(true);
    }
    m_closeButton = new TabCloseButton(this);
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] { m_window.requestCloseTerminalTab(m_id); });

    // Selection is read from the window's view mode, so a change of mode has to refresh the
    // capsule that loses the selection as well as the one that gains it.
    connect(&window, &WindowSessionModel::viewModeChanged, this, &SessionTabButton::refresh);
    connect(&session, &TerminalSession::customizationChanged, this, &SessionTabButton::refresh);
    connect(&session, &TerminalSession::attentionChanged, this, &SessionTabButton::refresh);
    connect(&session, &TerminalSession::titleChanged, this, &SessionTabButton::refresh);
    connect(&session, &TerminalSession::statusChanged, this, &SessionTabButton::refresh);
    connect(&session, &TerminalSession::pullRequestChanged, this, &SessionTabButton::rebuildBadges);
    connect(&session, &TerminalSession::runningAgentChanged, this, &SessionTabButton::rebuildBadges);
    // Ends in refresh(), so this call also gives the new button its first close button state,
    // description and layout.
    rebuildBadges();
}

bool SessionTabButton::isSelected() const
{
    return m_window.viewMode() == ViewMode::terminal(m_id);
}

void SessionTabButton::select()
{
    m_window.setViewMode(ViewMode::terminal(m_id));
}

// Empty once the session is gone, which also brings titleWidth() down to 0.
QString SessionTabButton::titleText() const
{
    return m_session ? m_session->displayTitle() : QString();
}

QAbstractButton& SessionTabButton::closeButton() const
{
    return *m_closeButton;
}

QList<QWidget*> SessionTabButton::badges() const
{
    return m_badges;
}

QFont SessionTabButton::titleFont() const
{
    QFont font = this->font();
    font.setPixelSize(titlePixels);
    font.setWeight(isSelected() ? QFont::DemiBold : QFont::Medium);
    return font;
}

// The title and everything after it start 8 px further right when the tab has an icon (14 px) than
// when it has the dot (6 px).
int SessionTabButton::glyphWidth() const
{
    return m_session && m_session->iconSymbolName() ? iconSide : dotSide;
}

int SessionTabButton::titleWidth() const
{
    // Measured in the heavier weight, so selecting a tab does not widen it, and rounded up: eliding
    // compares the exact advance, which a rounded-down width would cut.
    QFont heavy = titleFont();
    heavy.setWeight(QFont::DemiBold);
    const int advance = int(std::ceil(QFontMetricsF(heavy).horizontalAdvance(titleText())));
    // An advance of 123.2 becomes 124; one of 200.3 becomes 201 and is then cut to 160, where
    // paintEvent() elides the text.
    return std::min(advance, SessionTabButtonPresenter::maxTitleWidth);
}

// With the dot, a 100 px title, no badges and no close button the width is 12 + 6 + 7 + 100 + 12 =
// 137. Each badge adds its own width plus 7, and the close button its side plus 7. The height
// follows the tallest part, with 7 px above and below.
QSize SessionTabButton::sizeHint() const
{
    int width = padX + glyphWidth() + spacing + titleWidth();
    int height = std::max(QFontMetrics(titleFont()).height(), TabCloseButton::side);
    for (QWidget* badge : m_badges) {
        width += spacing + badge->sizeHint().width();
        height = std::max(height, badge->sizeHint().height());
    }
    if (SessionTabButtonPresenter::showsCloseButton(isSelected(), m_hovered))
        width += spacing + TabCloseButton::side;
    return {width + padX, height + 2 * padY};
}

// Has to run after anything that alters the title, selection, hover or badges. updateGeometry()
// makes the parent layout ask for the size hint again; if that changes the size, resizeEvent()
// places the parts once more. layoutParts() is still needed here because the parts can move while
// the size stays the same.
void SessionTabButton::refresh()
{
    m_closeButton->setVisible(SessionTabButtonPresenter::showsCloseButton(isSelected(), m_hovered));
    m_closeButton->setTabHovered(m_hovered);
    if (m_session)
        TabAccessible::describe(*this, titleText(), SessionStatusStyle::statusText(*m_session));
    updateGeometry();
    layoutParts();
    update();
}

void SessionTabButton::rebuildBadges()
{
    // The badges are deleted at once, not later, so the list is cleared before anything else can
    // walk it.
    qDeleteAll(m_badges);
    m_badges.clear();
    if (m_session && m_session->pullRequest())
        m_badges.append(new PullRequestBadge(*m_session->pullRequest(), this));
    if (m_session && m_session->runningAgent())
        m_badges.append(new AgentBadge(*m_session->runningAgent(), this));
    // A child created after its parent is already visible stays hidden until it is shown
    // explicitly.
    for (QWidget* badge : std::as_const(m_badges))
        badge->show();
    refresh();
}

void SessionTabButton::layoutParts()
{
    // Starts at the title's right edge, the same sum as in sizeHint(). Each badge is then placed
    // after a 7 px gap and centred vertically.
    int x = padX + glyphWidth() + spacing + titleWidth();
    for (QWidget* badge : std::as_const(m_badges)) {
        const QSize size = badge->sizeHint();
        x += spacing;
        badge->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
        x += size.width();
    }
    // Moved even while hidden, so it is already in place when hovering or selecting shows it.
    m_closeButton->move(x + spacing, (height() - TabCloseButton::side) / 2);
}

// Dereferences the session without a check; paintEvent() returns early when it is gone. Without an
// icon the dot carries the status colour and needs no badge. With an icon the image may take the
// tab's tint, so the status moves to the small badge.
void SessionTabButton::paintGlyph(QPainter& painter, const QRectF& frame) const
{
    const Appearance appearance = appearanceOf(palette());
    const QColor status = SessionStatusStyle::statusColor(*m_session).resolve(appearance);
    painter.setPen(Qt::NoPen);
    if (!m_session->iconSymbolName()) {
        painter.setBrush(status);
        painter.drawEllipse(QRectF(frame.center() - QPointF(dotSide / 2.0, dotSide / 2.0), QSizeF(dotSide, dotSide)));
        return;
    }
    const QColor colour = SessionTabButtonPresenter::iconColor(*m_session).resolve(appearance);
    const QRectF image(frame.center() - QPointF(iconPixels / 2.0, iconPixels / 2.0), QSizeF(iconPixels, iconPixels));
    painter.drawImage(image, SymbolImage::render(*m_session->iconSymbolName(), QSize(iconPixels, iconPixels), colour,
                                                 SymbolImage::targetPixelRatio(painter)));
    if (!SessionStatusStyle::showsStatusBadge(*m_session))
        return;
    const QRectF badge(frame.right() - badgeSide / 2.0 + badgeOffset, frame.top() - badgeSide / 2.0 - badgeOffset,
                       badgeSide, badgeSide);
    painter.setBrush(status);
    painter.drawEllipse(badge);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::cardBackground().resolve(appearance), 0.5));
    // Inset by half of the 0.5 px pen, so the outline stays within the badge's edge.
    painter.drawEllipse(badge.adjusted(0.25, 0.25, -0.25, -0.25));
}

void SessionTabButton::paintEvent(QPaintEvent*)
{
    if (!m_session)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    const QRectF bounds = QRectF(rect());
    const bool selected = isSelected();

    LiquidGlassModifier glass;
    glass.active = selected;
    glass.interactive = true;
    const QPainterPath capsule = LiquidGlassModifier().path(bounds);
    // The layers go bottom to top: hover fill, tint wash, glass, focus ring, then glyph and title.
    // Moving the fills after the glass would cover it.
    if (const double base = SessionTabButtonPresenter::baseFillOpacity(selected, m_hovered); base > 0)
        painter.fillPath(capsule, withOpacity(Palette::controlBackground().resolve(appearance), base));
    if (const auto tint = m_session->tintColorID())
        painter.fillPath(capsule, withOpacity(tabTintColor(*tint).resolve(appearance),
                                              SessionTabButtonPresenter::tintWashOpacity(selected, m_hovered)));
    glass.paint(painter, bounds, appearance, m_hovered ? GlassInteraction::hovered : GlassInteraction::none);
    if (hasFocus())
        paintFocusRing(painter, LiquidGlassModifier().path(bounds.adjusted(1, 1, -1, -1)), appearance);

    const int glyph = glyphWidth();
    paintGlyph(painter, QRectF(padX, (height() - glyph) / 2.0, glyph, glyph));

    const QFont font = titleFont();
    const int width = titleWidth();
    painter.setFont(font);
    painter.setPen(withOpacity(Palette::textPrimary().resolve(appearance),
                               SessionTabButtonPresenter::titleOpacity(selected, m_hovered)));
    // The width was measured in the heavier weight, so a title in medium weight usually has a
    // little room to spare, and only one beyond the 160 px limit should be elided.
    painter.drawText(QRectF(padX + glyph + spacing, 0, width, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(titleText(), Qt::ElideRight, width));
}

void SessionTabButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void SessionTabButton::enterEvent(QEnterEvent* event)
{
    if (m_session)
        m_session->refreshPullRequest();
    setHovered(true);
    QWidget::enterEvent(event);
}

void SessionTabButton::leaveEvent(QEvent* event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

// Only a real change refreshes. Popups and menus call this on closing with a freshly computed
// value, which is often the current one.
void SessionTabButton::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    refresh();
}

// The base handler is not called, because it would ignore the event and the press would pass to
// the parent instead of starting a click or drag here.
void SessionTabButton::mousePressEvent(QMouseEvent* event)
{
    m_press.press(*event);
}

void SessionTabButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_actions.draggedSessionID || !m_press.startsDrag(*event))
        return;
    // The signal follows once run() has returned, whether or not the tab was dropped somewhere.
    TabDragSource::run(*this, m_window.id(), m_id, *m_actions.draggedSessionID);
    Q_EMIT dragFinished();
}

void SessionTabButton::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_dropTarget)
        m_dropTarget->dragEnterEvent(*event);
}

void SessionTabButton::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_dropTarget)
        m_dropTarget->dragMoveEvent(*event);
}

void SessionTabButton::dropEvent(QDropEvent* event)
{
    if (m_dropTarget)
        m_dropTarget->dropEvent(*event);
}

void SessionTabButton::showCustomize()
{
    if (!m_session)
        return;
    auto* popover = new TabCustomizePopover(*m_session, this);
    // Enter and leave events may not match the pointer's real position while the popup is open, so
    // hover is worked out again when it is destroyed. Using this button as the context drops the
    // connection if the button goes first.
    connect(popover, &QObject::destroyed, this, [this] { setHovered(pointerIsOver(*this)); });
    popover->showNextTo(*this, Qt::BottomEdge);
}

void SessionTabButton::mouseReleaseEvent(QMouseEvent* event)
{
    // release() comes first in the condition, so the press record learns of each release even when
    // it lands outside. The second test uses the capsule's outline, so a release in a corner of
    // the rectangle beyond the curve does not select.
    const bool click = m_press.release(*event) && LiquidGlassModifier().contains(QRectF(rect()), event->position());
    if (click)
        select();
    QWidget::mouseReleaseEvent(event);
}

void SessionTabButton::keyPressEvent(QKeyEvent* event)
{
    // Keys that do not activate the tab go to the base class, which lets them travel on to the
    // parent.
    if (!selectOnActivationKey(*event))
        QWidget::keyPressEvent(event);
}

void SessionTabButton::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_session)
        return;
    MonitoringPolicyStore* policies = m_window.store().monitoringPolicyStore();
    QMenu menu(this);
    using Action = TabMenuEntry::Action;
    // The presenter decides which entries appear and in what order; this loop only attaches
    // behaviour. Some entries take their text from a helper and leave entry.title unused.
    for (const TabMenuEntry& entry :
         SessionTabButtonPresenter::contextMenu(m_session->pullRequest().has_value(), policies != nullptr)) {
        switch (entry.action) {
        case Action::separator:
            menu.addSeparator();
            break;
        case Action::moveToNewWindow:
            connect(menu.addAction(entry.title), &QAction::triggered, this, [this] {
                // Calling an empty std::function throws, so a strip that supplies no handler gets
                // an entry that does nothing.
                if (m_actions.moveToNewWindow)
                    m_actions.moveToNewWindow(m_id);
            });
            break;
        case Action::openBrowserInTab:
            OpenBrowserInTabMenuItem::add(menu, m_window, *m_session);
            break;
        case Action::customize:
            connect(menu.addAction(entry.title), &QAction::triggered, this, &SessionTabButton::showCustomize);
            break;
        case Action::monitoring:
            // The dereference relies on contextMenu() leaving this entry out when `policies` is
            // null.
            menu.addMenu(new MonitoringMenu(*policies, m_id, &menu));
            break;
        case Action::openPullRequest:
            if (QAction* open = PullRequestBadge::openInBrowserMenuItem(m_session->pullRequest(), &menu))
                menu.addAction(open);
            break;
        case Action::openHere:
            // The title is captured by value because the entry list is gone by the time exec()
            // runs the action. The session is checked again since it can end while the menu is
            // open.
            connect(menu.addAction(entry.title), &QAction::triggered, this, [this, title = entry.title] {
                if (m_session)
                    NewSessionMenuModel::openHere(m_window, *m_session, title);
            });
            break;
        case Action::remindMe:
            menu.addMenu(new RemindMeMenu(*m_session, &menu));
            break;
        }
    }
    menu.exec(event->globalPos());
    // exec() returns after the menu has closed, and the pointer may have left the capsule
    // meanwhile.
    setHovered(pointerIsOver(*this));
}

} // namespace velk
