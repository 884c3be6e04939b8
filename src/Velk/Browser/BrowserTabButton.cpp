/*
 * Draws a browser tab's capsule by hand and turns pointer, keyboard and drag input into calls on
 * the window model. Session signals, view mode changes, hover flips and resizes all go through
 * refresh(), which sets up the child widgets, announces a new size hint and schedules a repaint;
 * paintEvent() then reads the current state afresh. Selection is not stored but derived from the
 * window's view mode. The session is held weakly and checked where an event needs it, while the
 * tab's id is a copy that outlives it.
 */
#include "BrowserTabButton.h"

#include "BrowserSession.h"
#include "BrowserTabButtonPresenter.h"
#include "BrowserTabCustomizePopover.h"

#include <Velk/Shell/FocusRing.h>
#include <Velk/Tabs/PointerOver.h>

#include <Velk/Shell/LiquidGlassModifier.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>
#include <Velk/Shell/TabAccessible.h>
#include <Velk/Sidebar/LoadingSpinner.h>
#include <Velk/Tabs/OpenTerminalInTabMenuItems.h>
#include <Velk/Tabs/SessionStatusStyle.h>
#include <Velk/Tabs/TabCloseButton.h>
#include <Velk/Tabs/TabDragSource.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// sizeHint(), refresh() and paintEvent() each add up these lengths on their own, so a change to
// the row's order has to be made in all three. The title starts at 12 + 14 + 7 = 33 px.
constexpr int padX = 12;
constexpr int padY = 7;
constexpr int spacing = 7;
constexpr int iconSide = 14;
constexpr int symbolPixels = 12;
constexpr int faviconRadius = 3;
constexpr int titlePixels = 13;
// A small spinning indicator at 0.6 of its size.
constexpr qreal spinnerSide = 16 * 0.6;

} // namespace

BrowserTabButton::BrowserTabButton(WindowSessionModel& window, BrowserSession& session,
                                   std::optional<QUuid>& draggedSessionID, QWidget* parent)
    : QWidget(parent)
    , m_window(window)
    , m_session(&session)
    , m_id(session.id())
    , m_draggedSessionID(draggedSessionID)
    , m_dropTarget(session.id(), window, draggedSessionID)
{
    setAttribute(Qt::WA_Hover);
    // Reached with Tab only: a click leaves the keyboard where it is.
    setFocusPolicy(Qt::TabFocus);
    TabAccessible::install();
    // Fixed in both directions, so a layout gives the capsule its sizeHint() and updateGeometry()
    // is what makes it grow or shrink.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAcceptDrops(true);
    m_spinner = new LoadingSpinner(*this);
    m_closeButton = new TabCloseButton(this);
    // Closes by id, not through the session pointer, so the click needs no check that the session
    // still exists.
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] { m_window.closeBrowserTab(m_id); });

    // A tab that loses the selection hears of it only through the view mode, so this connection is
    // what takes away its bold title and glass.
    connect(&window, &WindowSessionModel::viewModeChanged, this, &BrowserTabButton::refresh);
    // The braces deduce a single member pointer type, so a signal added to this list must have the
    // same signature as the others.
    for (auto signal : {&BrowserSession::titleChanged, &BrowserSession::customTitleChanged, &BrowserSession::urlChanged,
                        &BrowserSession::iconSymbolNameChanged, &BrowserSession::tintColorIDChanged,
                        &BrowserSession::loadingChanged, &BrowserSession::faviconChanged})
        connect(&session, signal, this, &BrowserTabButton::refresh);
    // Comes last because it dereferences both children, and is needed because the signals report
    // only later changes.
    refresh();
}

bool BrowserTabButton::isSelected() const
{
    return m_window.viewMode() == ViewMode::browser(m_id);
}

// Does no refresh of its own; the new look depends on viewModeChanged, which the constructor
// connected to refresh().
void BrowserTabButton::select()
{
    m_window.setViewMode(ViewMode::browser(m_id));
}

bool BrowserTabButton::isSpinnerTurning() const
{
    return m_spinner->isTurning();
}

QString BrowserTabButton::titleText() const
{
    // Empty once the session is gone, so refresh() and sizeHint() can still run, with a title
    // width of 0.
    return m_session ? m_session->displayTitle() : QString();
}

QAbstractButton& BrowserTabButton::closeButton() const
{
    return *m_closeButton;
}

QFont BrowserTabButton::titleFont() const
{
    QFont font = this->font();
    font.setPixelSize(titlePixels);
    font.setWeight(isSelected() ? QFont::DemiBold : QFont::Medium);
    return font;
}

int BrowserTabButton::titleWidth() const
{
    // Measured in the heavier weight, so selecting a tab does not widen it, and rounded up: eliding
    // compares the exact advance, which a rounded-down width would cut.
    QFont heavy = titleFont();
    heavy.setWeight(QFont::DemiBold);
    const int advance = int(std::ceil(QFontMetricsF(heavy).horizontalAdvance(titleText())));
    // An advance of 87.2 becomes 88; one of 203.5 becomes 204 and is cut to 160, and paintEvent()
    // then elides the text.
    return std::min(advance, BrowserTabButtonPresenter::maxTitleWidth);
}

QSize BrowserTabButton::sizeHint() const
{
    // With an 88 px title this gives 12 + 14 + 7 + 88 = 121, and 133 with the right padding. The
    // close button's room is added only while it shows, so the capsule widens on hover.
    int width = padX + iconSide + spacing + titleWidth();
    if (BrowserTabButtonPresenter::showsCloseButton(isSelected(), m_hovered))
        width += spacing + TabCloseButton::side;
    // The close button counts towards the height even while hidden, so the capsule does not grow
    // taller when the pointer enters.
    const int height = std::max({QFontMetrics(titleFont()).height(), TabCloseButton::side, iconSide});
    return {width + padX, height + 2 * padY};
}

void BrowserTabButton::refresh()
{
    m_spinner->setSpinning(m_session && m_session->isLoading());
    m_closeButton->setVisible(BrowserTabButtonPresenter::showsCloseButton(isSelected(), m_hovered));
    m_closeButton->setTabHovered(m_hovered);
    setToolTip(titleText());
    TabAccessible::describe(*this, titleText(), QString());
    // If the layout then resizes the capsule, resizeEvent() calls refresh() again; that ends once
    // the hint no longer changes the size.
    updateGeometry();
    // With an 88 px title the button's left edge is at 33 + 88 + 7 = 128. The vertical centre uses
    // the present height, so it must be worked out again after a resize.
    m_closeButton->move(padX + iconSide + spacing + titleWidth() + spacing, (height() - TabCloseButton::side) / 2);
    update();
}

// Needs a live session and does not check for one; paintEvent() returns early without it.
void BrowserTabButton::paintIcon(QPainter& painter, const QRectF& frame) const
{
    const Appearance appearance = appearanceOf(palette());
    const QColor symbolColour = BrowserTabButtonPresenter::symbolColor(m_session->tintColorID()).resolve(appearance);
    // The symbol is centred in the larger icon box: a frame from x = 12 to 26 has its centre at
    // 19, so the symbol runs from 13 to 25.
    const QRectF symbolFrame(frame.center() - QPointF(symbolPixels / 2.0, symbolPixels / 2.0),
                             QSizeF(symbolPixels, symbolPixels));
    const auto drawSymbol = [&](const QString& name) {
        painter.drawImage(symbolFrame, SymbolImage::render(name, QSize(symbolPixels, symbolPixels), symbolColour,
                                                           SymbolImage::targetPixelRatio(painter)));
    };
    switch (BrowserTabButtonPresenter::icon(m_session->isLoading(), m_session->iconSymbolName().has_value(),
                                            !m_session->favicon().isNull())) {
    case BrowserTabButtonPresenter::Icon::spinner:
        m_spinner->paint(painter, QRectF(frame.center() - QPointF(spinnerSide / 2, spinnerSide / 2),
                                         QSizeF(spinnerSide, spinnerSide)),
                         Palette::textSecondary().resolve(appearance));
        break;
    case BrowserTabButtonPresenter::Icon::symbol:
        // The dereference holds because icon() answers symbol only when told that the name has a
        // value.
        drawSymbol(*m_session->iconSymbolName());
        break;
    case BrowserTabButtonPresenter::Icon::favicon: {
        // The clip and the smoothing hint are for the favicon alone; without save() and restore()
        // the clip would also cut off the title, which is painted next.
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(frame, faviconRadius, faviconRadius);
        painter.setClipPath(clip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(frame, m_session->favicon());
        painter.restore();
        break;
    }
    case BrowserTabButtonPresenter::Icon::globe:
        drawSymbol(u"globe"_s);
        break;
    }
}

// Paints from back to front: hover fill, glass, focus ring, tint border, icon, title. A button
// whose session is gone paints nothing.
void BrowserTabButton::paintEvent(QPaintEvent*)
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
    const QPainterPath capsule = glass.path(bounds);
    if (const double fill = BrowserTabButtonPresenter::fillOpacity(selected, m_hovered); fill > 0)
        painter.fillPath(capsule, withOpacity(Palette::controlBackground().resolve(appearance), fill));
    glass.paint(painter, bounds, appearance, m_hovered ? GlassInteraction::hovered : GlassInteraction::none);
    if (hasFocus())
        paintFocusRing(painter, LiquidGlassModifier().path(bounds.adjusted(1, 1, -1, -1)), appearance);
    if (const auto tint = m_session->tintColorID()) {
        // A 1 px line is centred on its path, so the half-pixel inset keeps its full width inside
        // the widget; on the bare bounds the outer half would be cut off.
        const QPainterPath edge = glass.path(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.strokePath(edge, QPen(withOpacity(tabTintColor(*tint).resolve(appearance),
                                                  BrowserTabButtonPresenter::borderOpacity(selected, m_hovered)),
                                      1));
    }

    paintIcon(painter, QRectF(padX, (height() - iconSide) / 2.0, iconSide, iconSide));

    const QFont font = titleFont();
    // The same width that sizeHint() reserved, measured in the heavier weight, so a title under
    // the limit has room in either weight.
    const int width = titleWidth();
    painter.setFont(font);
    painter.setPen(withOpacity(Palette::textPrimary().resolve(appearance),
                               BrowserTabButtonPresenter::titleOpacity(selected, m_hovered)));
    painter.drawText(QRectF(padX + iconSide + spacing, 0, width, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(titleText(), Qt::ElideRight, width));
}

void BrowserTabButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refresh();
}

void BrowserTabButton::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void BrowserTabButton::leaveEvent(QEvent* event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

// Returns early when nothing changes, which spares a new layout and repaint when the menu or
// popover closes with the pointer where it was.
void BrowserTabButton::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    refresh();
}

// The base handler is left out on purpose: it would ignore the press and let it go on to the
// parent, whereas the button needs the moves and the release that follow.
void BrowserTabButton::mousePressEvent(QMouseEvent* event)
{
    m_press.press(*event);
}

void BrowserTabButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_press.startsDrag(*event))
        return;
    // The signal right after this call announces the end of the drag, so run() must not return
    // before the drag is over.
    TabDragSource::run(*this, m_window.id(), m_id, m_draggedSessionID);
    Q_EMIT dragFinished();
}

void BrowserTabButton::mouseReleaseEvent(QMouseEvent* event)
{
    // release() stands first so that it runs wherever the pointer is; behind the shape test it
    // would be skipped for a release outside. The test uses the capsule's outline, so letting go
    // in a corner beyond the curve selects nothing.
    const bool click = m_press.release(*event) && LiquidGlassModifier().contains(QRectF(rect()), event->position());
    if (click)
        select();
    QWidget::mouseReleaseEvent(event);
}

void BrowserTabButton::keyPressEvent(QKeyEvent* event)
{
    // Keys that do not select the tab go to the base class, which lets them travel on to the
    // parent.
    if (!selectOnActivationKey(*event))
        QWidget::keyPressEvent(event);
}

void BrowserTabButton::dragEnterEvent(QDragEnterEvent* event)
{
    m_dropTarget.dragEnterEvent(*event);
}

void BrowserTabButton::dragMoveEvent(QDragMoveEvent* event)
{
    m_dropTarget.dragMoveEvent(*event);
}

void BrowserTabButton::dropEvent(QDropEvent* event)
{
    m_dropTarget.dropEvent(*event);
}

void BrowserTabButton::showCustomize()
{
    // Allows one popover at a time. The popover deletes itself on closing, which empties the
    // guarded pointer and lets the next call open a new one.
    if (!m_session || m_popover)
        return;
    m_popover = new BrowserTabCustomizePopover(*m_session, this);
    // Enter and leave events can be missed while a popup is open, so the hover state is read again
    // from the pointer's position.
    connect(m_popover, &QObject::destroyed, this, [this] { setHovered(pointerIsOver(*this)); });
    m_popover->showNextTo(*this);
}

void BrowserTabButton::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_session)
        return;
    QMenu menu(this);
    OpenTerminalInTabMenuItems::add(menu, m_window, *m_session);
    menu.addSeparator();
    connect(menu.addAction(BrowserTabButtonPresenter::customizeTitle.toString()), &QAction::triggered, this,
            &BrowserTabButton::showCustomize);
    // Blocks in its own event loop until the menu closes, so the session may change or go
    // meanwhile; afterwards only the hover state is brought up to date.
    menu.exec(event->globalPos());
    setHovered(pointerIsOver(*this));
}

} // namespace velk
