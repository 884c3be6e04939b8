/*
 * Draws one tab capsule and routes its pointer, keyboard, drag and menu events, asking its content
 * object for whatever depends on the kind of tab. Selection is not stored: it is the window's view
 * mode compared with the one read at construction, so clicks and keys change the window and
 * viewModeChanged brings the result back. Hover, selection and badge changes all end in refresh(),
 * which updates the close button and descriptions, then size, child positions and painting.
 * sizeHint(), layoutParts() and paintEvent() each walk the same left-to-right run of paddings and
 * widths, so they must be changed together.
 */
#include "TabButton.h"

#include "PointerOver.h"
#include "SessionStatusStyle.h"
#include "TabButtonPresenter.h"
#include "TabCloseButton.h"
#include "TabDragSource.h"

#include <Velk/Shell/FocusRing.h>
#include <Velk/Shell/LiquidGlassModifier.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/TabAccessible.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velk {

namespace {

constexpr int padX = 12;
constexpr int padY = 7;
constexpr int spacing = 7;
constexpr int titlePixels = 13;

} // namespace

// The view mode is read from m_content, since the parameter has been moved from by then. This
// relies on m_content being declared before m_view.
TabButton::TabButton(WindowSessionModel& window, std::unique_ptr<TabButtonContent> content,
                     std::optional<QUuid>* draggedSessionID, QWidget* parent)
    : QWidget(parent)
    , m_window(window)
    , m_content(std::move(content))
    , m_view(m_content->viewMode())
    , m_draggedSessionID(draggedSessionID)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Reached with Tab only: a click must leave the keyboard where it is, with the terminal.
    setFocusPolicy(Qt::TabFocus);
    TabAccessible::install();
    // m_dropTarget exists only when there is a drag record, and the three drag handlers below test
    // it rather than the record.
    if (m_draggedSessionID) {
        m_dropTarget.emplace(m_view.id, window, *m_draggedSessionID);
        setAcceptDrops(true);
    }
    m_closeButton = new TabCloseButton(this);
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] { m_content->close(); });
    connect(&window, &WindowSessionModel::viewModeChanged, this, &TabButton::refresh);
    // The close button has to exist before the content is attached: the content may call refresh()
    // or setBadges(), and both dereference m_closeButton.
    m_content->attach(*this);
    refresh();
}

TabButton::~TabButton()
{
    // An open popover goes with the other children once the content has gone: it must not report
    // its closing to the button then.
    if (m_popover)
        m_popover->disconnect(this);
}

bool TabButton::isSelected() const
{
    return m_window.viewMode() == m_view;
}

void TabButton::select()
{
    m_window.setViewMode(m_view);
}

QString TabButton::titleText() const
{
    // With the session gone the title is empty, so titleWidth() becomes 0 and the capsule shrinks
    // to its glyph, badges and close button.
    return m_content->isAlive() ? m_content->title() : QString();
}

QAbstractButton& TabButton::closeButton() const
{
    return *m_closeButton;
}

QFont TabButton::titleFont() const
{
    QFont font = this->font();
    font.setPixelSize(titlePixels);
    font.setWeight(isSelected() ? QFont::DemiBold : QFont::Medium);
    return font;
}

int TabButton::titleWidth() const
{
    // Measured in the heavier weight, so selecting a tab does not widen it, and rounded up: eliding
    // compares the exact advance, which a rounded-down width would cut.
    QFont heavy = titleFont();
    heavy.setWeight(QFont::DemiBold);
    // An advance of 100.2 gives 101, and one of 300 is capped at 160, where paintEvent() elides
    // the title.
    const int advance = int(std::ceil(QFontMetricsF(heavy).horizontalAdvance(titleText())));
    return std::min(advance, TabButtonPresenter::maxTitleWidth);
}

QSize TabButton::sizeHint() const
{
    // With a 16 px glyph, a 100 px title and no badges this starts at 12 + 16 + 7 + 100 = 135. A
    // selected tab adds 7 + 18 for the close button, and the right padding makes it 172.
    int width = padX + m_content->glyphSide() + spacing + titleWidth();
    int height = std::max({QFontMetrics(titleFont()).height(), TabCloseButton::side, m_content->glyphSide()});
    for (QWidget* badge : m_badges) {
        width += spacing + badge->sizeHint().width();
        height = std::max(height, badge->sizeHint().height());
    }
    // An unselected capsule therefore grows by 25 px while hovered, which is why a hover change
    // must go through refresh() and not just repaint.
    if (TabButtonPresenter::showsCloseButton(isSelected(), m_hovered))
        width += spacing + TabCloseButton::side;
    return {width + padX, height + 2 * padY};
}

void TabButton::refresh()
{
    m_closeButton->setVisible(TabButtonPresenter::showsCloseButton(isSelected(), m_hovered));
    m_closeButton->setTabHovered(m_hovered);
    // A tab whose session has gone keeps its last tooltip and accessible description, because the
    // content is no longer asked for them.
    if (m_content->isAlive()) {
        setToolTip(m_content->toolTip());
        TabAccessible::describe(*this, titleText(), m_content->statusText());
    }
    // The parent layout learns of the new size hint here, but a resize event follows only if the
    // size really changes. The children are therefore placed directly as well, for instance when
    // badges are swapped for others of equal width.
    updateGeometry();
    layoutParts();
    update();
}

void TabButton::setBadges(const QList<QWidget*>& badges)
{
    // The old badges are deleted before the new list is stored, so the list must hold fresh
    // widgets: one carried over from badges() would be destroyed here.
    qDeleteAll(m_badges);
    m_badges = badges;
    for (QWidget* badge : std::as_const(m_badges)) {
        badge->setParent(this);
        // Setting a parent hides a widget, so each badge has to be shown explicitly.
        badge->show();
    }
    refresh();
}

void TabButton::layoutParts()
{
    // Continuing the 135 px example, a 20 px badge sits at 142 and ends at 162, which puts the
    // close button at 169. The button is placed even while hidden, so it is in position when it
    // appears.
    int x = padX + m_content->glyphSide() + spacing + titleWidth();
    for (QWidget* badge : std::as_const(m_badges)) {
        const QSize size = badge->sizeHint();
        x += spacing;
        badge->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
        x += size.width();
    }
    m_closeButton->move(x + spacing, (height() - TabCloseButton::side) / 2);
}

void TabButton::paintEvent(QPaintEvent*)
{
    if (!m_content->isAlive())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(palette());
    const QRectF bounds = QRectF(rect());
    const bool selected = isSelected();
    const auto tint = m_content->tint();
    const double tintOpacity = TabButtonPresenter::tintOpacity(selected, m_hovered);
    const bool washed = m_content->tintStyle() == TabButtonContent::TintStyle::wash;

    // The layers go from back to front: hover fill, tint wash, glass, focus ring, tint border,
    // then glyph and title. A washed tint thus lies under the glass while a border tint stays on
    // top of it.
    LiquidGlassModifier glass;
    glass.active = selected;
    glass.interactive = true;
    const QPainterPath capsule = glass.path(bounds);
    if (const double fill = TabButtonPresenter::fillOpacity(selected, m_hovered); fill > 0)
        painter.fillPath(capsule, withOpacity(Palette::controlBackground().resolve(appearance), fill));
    if (tint && washed)
        painter.fillPath(capsule, withOpacity(tabTintColor(*tint).resolve(appearance), tintOpacity));
    glass.paint(painter, bounds, appearance, m_hovered ? GlassInteraction::hovered : GlassInteraction::none);
    if (hasFocus())
        paintFocusRing(painter, LiquidGlassModifier().path(bounds.adjusted(1, 1, -1, -1)), appearance);
    // The half-pixel inset centres the 1 px pen inside the bounds, so the widget's edge does not
    // cut the border in half.
    if (tint && !washed)
        painter.strokePath(glass.path(bounds.adjusted(0.5, 0.5, -0.5, -0.5)),
                           QPen(withOpacity(tabTintColor(*tint).resolve(appearance), tintOpacity), 1));

    const int glyph = m_content->glyphSide();
    m_content->paintGlyph(painter, QRectF(padX, (height() - glyph) / 2.0, glyph, glyph), appearance);

    const QFont font = titleFont();
    const int width = titleWidth();
    painter.setFont(font);
    painter.setPen(withOpacity(Palette::textPrimary().resolve(appearance),
                               TabButtonPresenter::titleOpacity(selected, m_hovered)));
    // The width was measured in DemiBold, so a Medium title normally fits without eliding unless
    // the 160 px cap applies.
    painter.drawText(QRectF(padX + glyph + spacing, 0, width, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(titleText(), Qt::ElideRight, width));
}

void TabButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void TabButton::enterEvent(QEnterEvent* event)
{
    if (m_content->isAlive())
        m_content->pointerEntered();
    setHovered(true);
    QWidget::enterEvent(event);
}

void TabButton::leaveEvent(QEvent* event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void TabButton::setHovered(bool hovered)
{
    // Enter and leave events, a closing menu and a closing popover can all report the same state,
    // and only a real change is worth a new layout.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    refresh();
}

void TabButton::mousePressEvent(QMouseEvent* event)
{
    m_press.press(*event);
}

void TabButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_draggedSessionID || !m_press.startsDrag(*event))
        return;
    TabDragSource::run(*this, m_window.id(), m_view.id, *m_draggedSessionID);
    Q_EMIT dragFinished();
}

void TabButton::mouseReleaseEvent(QMouseEvent* event)
{
    // release() comes first in the condition so that the press is ended even when the pointer is
    // outside the capsule. The shape test keeps the empty corners of the rectangle from selecting
    // the tab.
    const bool click = m_press.release(*event) && LiquidGlassModifier().contains(QRectF(rect()), event->position());
    if (click)
        select();
    QWidget::mouseReleaseEvent(event);
}

void TabButton::keyPressEvent(QKeyEvent* event)
{
    // Other keys go to the base class, which ignores them so that they can travel on to the
    // parent.
    if (!selectOnActivationKey(*event))
        QWidget::keyPressEvent(event);
}

void TabButton::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_dropTarget)
        m_dropTarget->dragEnterEvent(*event);
}

void TabButton::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_dropTarget)
        m_dropTarget->dragMoveEvent(*event);
}

void TabButton::dropEvent(QDropEvent* event)
{
    if (m_dropTarget)
        m_dropTarget->dropEvent(*event);
}

void TabButton::showCustomize()
{
    // The popover deletes itself on closing and QPointer then turns null, so a second call does
    // nothing while it is open and makes a new one afterwards.
    if (!m_content->isAlive() || m_popover)
        return;
    m_popover = m_content->makeCustomizePopover(this);
    // An open popup takes the mouse, so the hover state may be stale once it goes and is read
    // again from the pointer's position.
    connect(m_popover, &QObject::destroyed, this, [this] { setHovered(pointerIsOver(*this)); });
    m_popover->showNextTo(*this, Qt::BottomEdge);
}

void TabButton::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_content->isAlive())
        return;
    QMenu menu(this);
    m_content->fillMenu(menu, *this);
    // exec() returns only when the menu has closed. Hover is then read again for the same reason
    // as after the popover.
    menu.exec(event->globalPos());
    setHovered(pointerIsOver(*this));
}

} // namespace velk
