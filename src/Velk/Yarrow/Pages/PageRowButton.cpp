/*
 * A button whose look and size come from a horizontal layout that the caller fills through row().
 * It paints nothing itself except the optional capsule.
 */
#include "PageRowButton.h"

#include <Velk/Shell/Palette.h>

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace velk {

PageRowButton::PageRowButton(QMargins padding, int spacing, std::optional<qreal> fillOpacity, QWidget* parent)
    : QAbstractButton(parent)
    , m_fillOpacity(fillOpacity)
{
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(padding);
    m_row->setSpacing(spacing);
}

void PageRowButton::finish()
{
    // Reaches nested children too, but just those that exist now: a part added after this call
    // would still catch the clicks meant for the button.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize PageRowButton::sizeHint() const
{
    return m_row->sizeHint();
}

QSize PageRowButton::minimumSizeHint() const
{
    return m_row->minimumSize();
}

void PageRowButton::paintEvent(QPaintEvent*)
{
    if (!m_fillOpacity)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the height makes the ends full half circles: 16 for a row 32 high.
    const qreal radius = height() / 2.0;
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(capsule, withOpacity(Palette::controlBackground().resolve(appearanceOf(palette())), *m_fillOpacity));
}

} // namespace velk
