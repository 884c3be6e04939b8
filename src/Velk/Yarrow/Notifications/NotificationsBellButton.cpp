/*
 * Puts the bell on screen and leaves its state to a presenter it owns. A click goes to the
 * presenter's toggle, and the presenter's signals come back to refresh the pill or to show or hide
 * the popover. The popover's own dismissal is sent to the presenter too, so both agree on whether
 * the drawer is open. The popover is made at the first opening and kept for later ones.
 */
#include "NotificationsBellButton.h"

#include "NotificationsPopover.h"
#include "NotificationsStore.h"

#include <Velk/Shell/FocusRing.h>
#include <Velk/Shell/GlassPillBackgroundModifier.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/ReturnPress.h>
#include <Velk/Shell/SymbolImage.h>

#include <QPainter>

namespace velk {

namespace {

constexpr int pillHeight = 26;
constexpr int horizontalPadding = 8;
constexpr int symbolSide = 11;
constexpr int spacing = 5;
constexpr int dotSide = 6;

// The tint goes on a local copy, so the modifier used for hit testing and the focus ring stays as
// it is.
LiquidGlassModifier glass(bool tinted, Appearance appearance)
{
    LiquidGlassModifier modifier = glassPillBackgroundModifier();
    if (tinted)
        modifier.tint = Palette::accent().resolve(appearance);
    return modifier;
}

} // namespace

NotificationsBellButton::NotificationsBellButton(NotificationsStore& store, YarrowPreference& preference,
                                                 QWidget* parent)
    : QAbstractButton(parent)
    , m_presenter(store, preference)
{
    setCursor(Qt::ArrowCursor);
    // Reached with Tab, never taken by a click: a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    pressWithReturn(*this);
    connect(this, &QAbstractButton::clicked, &m_presenter, &NotificationsBellPresenter::toggle);
    connect(&m_presenter, &NotificationsBellPresenter::changed, this, &NotificationsBellButton::refresh);
    connect(&m_presenter, &NotificationsBellPresenter::drawerOpenChanged, this, &NotificationsBellButton::followDrawer);
    // The signals only report later changes, so the first texts and size are set here.
    refresh();
}

NotificationsBellButton::~NotificationsBellButton()
{
    // The popover isn't given this button as its parent, so it is deleted here. The pointer is
    // null if the drawer was never opened, and deleting null does nothing.
    delete m_popover;
}

QSize NotificationsBellButton::sizeHint() const
{
    // The bell alone gives 2 * 8 + 11 = 27 px; with the dot it is 27 + 5 + 6 = 38 px.
    const int content = symbolSide + (m_presenter.hasUnread() ? spacing + dotSide : 0);
    return {2 * horizontalPadding + content, pillHeight};
}

void NotificationsBellButton::refresh()
{
    setToolTip(m_presenter.toolTip());
    setAccessibleName(m_presenter.accessibleName());
    // Fixing the size to the hint makes the pill widen or narrow as the dot comes and goes.
    setFixedSize(sizeHint());
    update();
}

void NotificationsBellButton::followDrawer(bool open)
{
    if (!open) {
        // A popover that closed by itself may already be hidden when the presenter's signal
        // arrives.
        if (m_popover && m_popover->isVisible())
            m_popover->hide();
        return;
    }
    if (!m_popover) {
        m_popover = new NotificationsPopover(m_presenter.store());
        connect(m_popover, &NotificationsPopover::dismissed, &m_presenter, &NotificationsBellPresenter::drawerDismissed);
    }
    m_popover->showBelow(*this);
}

void NotificationsBellButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    // Sent on every show event; the presenter itself limits the loading to the first.
    m_presenter.shown();
}

bool NotificationsBellButton::hitButton(const QPoint& position) const
{
    return glassPillBackgroundModifier().contains(QRectF(rect()), position);
}

void NotificationsBellButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    const GlassInteraction interaction = isDown()               ? GlassInteraction::pressed
                                         : underMouse()         ? GlassInteraction::hovered
                                                                : GlassInteraction::none;
    glass(m_presenter.drawerOpen(), appearance).paint(painter, QRectF(rect()), appearance, interaction);
    if (hasFocus())
        paintFocusRing(painter, glassPillBackgroundModifier().path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)), appearance);

    const QColor colour = Palette::textPrimary().resolve(appearance);
    const QImage image = SymbolImage::render(m_presenter.symbolName(), QSize(symbolSide, symbolSide), colour,
                                             SymbolImage::targetPixelRatio(painter));
    // Integer division puts the bell at y = (26 - 11) / 2 = 7, leaving 8 px below it.
    painter.drawImage(QRect(horizontalPadding, (pillHeight - symbolSide) / 2, symbolSide, symbolSide), image);
    if (m_presenter.hasUnread()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::accent().resolve(appearance));
        painter.drawEllipse(QRectF(horizontalPadding + symbolSide + spacing, (pillHeight - dotSide) / 2.0, dotSide, dotSide));
    }
}

} // namespace velk
