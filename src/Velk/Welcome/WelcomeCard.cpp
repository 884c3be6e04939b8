/*
 * Makes a button out of a content layout and painted chrome. Callers fill the layout; the card
 * takes its size hints from it, lets the mouse pass through the child widgets and repaints on
 * hover and on a change of selection. Painting joins selection and hover into one emphasis.
 * Selection comes only from setSelected: a click by itself does not change it here.
 */
#include "WelcomeCard.h"

#include "WelcomeStyle.h"

#include <Velk/Shell/FocusRing.h>

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace velk {

WelcomeCard::WelcomeCard(Tint tint, bool emphasizeOnHover, qreal cornerRadius, QWidget* parent)
    : QAbstractButton(parent)
    , m_tint(std::move(tint))
    , m_emphasizeOnHover(emphasizeOnHover)
    , m_cornerRadius(cornerRadius)
    , m_content(new QVBoxLayout(this))
{
    // First: a name or help text set below has screen readers read the widget already.
    AccessibleChoice::install();
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    m_content->setContentsMargins(0, 0, 0, 0);
}

void WelcomeCard::setSelected(bool selected)
{
    // Set even when the state stays the same: a first setSelected(false) already turns a plain
    // button into an option for screen readers.
    m_choosable = true;
    if (selected == m_selected)
        return;
    // Stored before the announcement, because isChosen answers from this field.
    m_selected = selected;
    AccessibleChoice::announce(*this);
    update();
}

QSize WelcomeCard::sizeHint() const
{
    return m_content->sizeHint();
}

QSize WelcomeCard::minimumSizeHint() const
{
    return m_content->minimumSize();
}

bool WelcomeCard::event(QEvent* event)
{
    // The content is only drawn: the card takes every press, whichever child lies under it.
    if (event->type() == QEvent::ChildPolished)
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Emphasis depends on underMouse(), so entering and leaving must each cause a repaint.
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
        update();
    return QAbstractButton::event(event);
}

void WelcomeCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Appearance appearance = appearanceOf(palette());
    const bool emphasized = m_selected || (m_emphasizeOnHover && underMouse());
    WelcomeStyle::paintCardChrome(painter, rect(), m_tint(appearance), emphasized, m_cornerRadius, appearance);
    if (hasFocus()) {
        const QRectF inner = QRectF(rect()).adjusted(1, 1, -1, -1);
        // Capped at half the shorter side: a radius of 10 in an area 12 high becomes 6.
        const qreal radius = std::min({m_cornerRadius, inner.width() / 2, inner.height() / 2});
        QPainterPath shape;
        shape.addRoundedRect(inner, radius, radius);
        paintFocusRing(painter, shape, appearance);
    }
}

} // namespace velk
