/*
 * Turns the presenter's answers and the hover state of the surrounding frame into a button that
 * fades. Changes in either one end in refresh, which compares the wanted visibility with m_shown
 * and starts a fade when they differ. m_shown is the goal; the opacity and the widget's own
 * visibility may lag behind it until the fade ends. A press goes to the presenter's click, and the
 * new look comes back through its changed signal.
 */
#include "BellButton.h"

#include "HoverHighlightFrame.h"

#include <Velk/Shell/Appearance.h>
#include <Velk/Shell/FocusRing.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/ReturnPress.h>
#include <Velk/Shell/SymbolImage.h>

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

using namespace std::chrono_literals;

namespace velk {

BellButton::BellButton(PinsStore& store, YarrowProduct product, BellPresenter::Entity entity, BellPresenter::Size size,
                       QWidget* parent)
    : QAbstractButton(parent)
    , m_presenter(store, std::move(product), std::move(entity), size)
{
    setFixedSize(sizeHint());
    setCursor(Qt::ArrowCursor);
    // Reached with Tab, never taken by a click: a click leaves the keyboard where it was.
    setFocusPolicy(m_presenter.keyboardReachable() ? Qt::TabFocus : Qt::NoFocus);
    if (m_presenter.keyboardReachable())
        pressWithReturn(*this);
    m_effect = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(m_effect);
    m_fade = new QPropertyAnimation(m_effect, "opacity", this);
    m_fade->setDuration(120);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    // Hidden once faded out, so screen readers pass over a bell no one sees; its place stays.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    // m_shown is read when the fade ends, so one handler serves both directions: it keeps a bell
    // that faded in and hides one that faded out.
    connect(m_fade, &QPropertyAnimation::finished, this, [this] { setVisible(m_shown); });
    connect(this, &QAbstractButton::clicked, &m_presenter, &BellPresenter::click);
    connect(&m_presenter, &BellPresenter::changed, this, &BellButton::refresh);
    followFrame();
    // The starting state is set directly, before refresh, which then sees no difference and plays
    // no fade. Without a frame the bell counts as not hovered, so a small one starts hidden unless
    // pinned.
    m_shown = m_presenter.visible(m_frame && m_frame->hovered());
    m_effect->setOpacity(m_shown ? 1.0 : 0.0);
    setVisible(m_shown);
    refresh();
}

qreal BellButton::opacity() const
{
    return m_effect->opacity();
}

QSize BellButton::sizeHint() const
{
    return QSize(m_presenter.frameSize(), m_presenter.frameSize());
}

bool BellButton::event(QEvent* event)
{
    // A new parent can mean another nearest frame, or none.
    if (event->type() == QEvent::ParentChange) {
        followFrame();
        refresh();
    }
    return QAbstractButton::event(event);
}

void BellButton::followFrame()
{
    HoverHighlightFrame* frame = HoverHighlightFrame::enclosing(*this);
    if (frame == m_frame)
        return;
    if (m_frame)
        disconnect(m_frame, nullptr, this, nullptr);
    m_frame = frame;
    if (m_frame)
        connect(m_frame, &HoverHighlightFrame::hoveredChanged, this, &BellButton::refresh);
}

void BellButton::refresh()
{
    setToolTip(m_presenter.toolTip());
    setAccessibleName(m_presenter.accessibleName());
    setAccessibleDescription(m_presenter.accessibleDescription());
    const bool shown = m_presenter.visible(m_frame && m_frame->hovered());
    // Set at once, not when the fade ends: a bell still fading out already lets clicks through.
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    if (shown != m_shown) {
        m_shown = shown;
        m_fade->stop();
        // A hidden bell must be shown before its fade in can be seen. isVisible stays false while
        // an ancestor is hidden, and then the bell jumps straight to its end state.
        if (shown)
            show();
        if (isVisible()) {
            // Starting from the current opacity keeps a reversal smooth: if the pointer leaves at
            // 0.4, the fade runs from 0.4 to 0.
            m_fade->setStartValue(m_effect->opacity());
            m_fade->setEndValue(shown ? 1.0 : 0.0);
            m_fade->start();
        } else {
            m_effect->setOpacity(shown ? 1.0 : 0.0);
            setVisible(shown);
        }
    }
    // The symbol and colour can change while the visibility does not, as when a medium bell is
    // pinned.
    update();
}

void BellButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    // Nothing animates off screen: the fade jumps to where it was going.
    if (m_fade->state() == QAbstractAnimation::Running) {
        // Stopping early emits no finished signal, so the end state has to be set here.
        m_fade->stop();
        m_effect->setOpacity(m_shown ? 1.0 : 0.0);
        setVisible(m_shown);
    }
}

void BellButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Appearance appearance = appearanceOf(palette());
    const QColor colour = (m_presenter.accentColoured() ? Palette::accent() : Palette::textSecondary()).resolve(appearance);
    const int side = m_presenter.symbolPointSize();
    const QImage image = SymbolImage::render(m_presenter.symbolName(), QSize(side, side), colour,
                                             SymbolImage::targetPixelRatio(painter));
    // Centres the symbol in whole pixels: for the medium bell (26 - 15) / 2 gives 5, for the small
    // one (22 - 13) / 2 gives 4.
    const QRect target((width() - side) / 2, (height() - side) / 2, side, side);
    painter.drawImage(target, image);
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        paintFocusRing(painter, ring, appearance);
    }
}

} // namespace velk
