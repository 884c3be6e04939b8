#include "TabMotion.h"

#include <Velk/Sidebar/EasedValue.h>

#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace velk {

namespace {

constexpr qreal enteringScale = 0.7;

} // namespace

TabMotion::TabMotion(QWidget& button, QWidget& strip)
    : QGraphicsEffect(&button)
    , m_button(button)
    , m_presence(new EasedValue(strip, duration, 1))
    , m_slide(new EasedValue(strip, duration, 1))
{
    // The values belong to the button: they go with it, and their watch on the strip goes too.
    m_presence->setParent(this);
    m_slide->setParent(this);
    for (EasedValue* value : {m_presence, m_slide})
        connect(value, &EasedValue::changed, this, [this] {
            update();
            // Gone from sight, a leaving tab is deleted after the step that hid it.
            if (m_leaving && m_presence->value() <= 0)
                m_button.deleteLater();
            else if (!m_leaving && m_presence->value() == m_presence->target() && m_slide->value() == m_slide->target())
                QTimer::singleShot(0, &m_button, [self = QPointer<TabMotion>(this)] {
                    if (self)
                        self->retireIfSettled();
                });
        });
}

void TabMotion::retireIfSettled()
{
    // The row's edge fade is an effect too, and an effect inside another draws into a pixmap that
    // is already being painted: a settled tab leaves its motion, which comes back for the next.
    if (!isMoving() && m_button.graphicsEffect() == this)
        m_button.setGraphicsEffect(nullptr);
}

TabMotion& TabMotion::of(QWidget& button, QWidget& strip)
{
    if (auto* motion = qobject_cast<TabMotion*>(button.graphicsEffect()))
        return *motion;
    auto* motion = new TabMotion(button, strip);
    button.setGraphicsEffect(motion);
    return *motion;
}

void TabMotion::enter()
{
    m_presence->jumpTo(0);
    m_presence->setTarget(1);
}

void TabMotion::leave()
{
    m_leaving = true;
    m_presence->setTarget(0);
}

void TabMotion::slideFrom(qreal offset)
{
    m_slideFrom = offset;
    m_slide->jumpTo(0);
    m_slide->setTarget(1);
}

bool TabMotion::isMoving() const
{
    return m_presence->isRunning() || m_slide->isRunning();
}

qreal TabMotion::opacity() const
{
    return m_presence->value();
}

qreal TabMotion::scale() const
{
    // Only an entering tab grows; a leaving one only fades.
    return m_leaving ? 1 : enteringScale + (1 - enteringScale) * m_presence->value();
}

qreal TabMotion::offset() const
{
    return m_slideFrom * (1 - m_slide->value());
}

QRectF TabMotion::boundingRectFor(const QRectF& rect) const
{
    return rect.united(rect.translated(m_slideFrom, 0));
}

void TabMotion::draw(QPainter* painter)
{
    if (opacity() >= 1 && scale() >= 1 && offset() == 0) {
        drawSource(painter);
        return;
    }
    QPoint origin;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &origin);
    const QSizeF size = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    painter->save();
    painter->setOpacity(painter->opacity() * opacity());
    painter->translate(origin.x() + offset(), origin.y() + size.height() / 2);
    painter->scale(scale(), scale());
    painter->drawPixmap(QPointF(0, -size.height() / 2), pixmap);
    painter->restore();
}

} // namespace velk
