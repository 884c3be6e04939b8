/*
 * Drives a number with a Qt animation and passes each step on to the widget's repaint and the
 * changed signal. An event filter on the widget ends a running ease when it is hidden.
 */
#include "EasedValue.h"

#include <QEvent>
#include <QWidget>

namespace velk {

EasedValue::EasedValue(QWidget& widget, std::chrono::milliseconds duration, qreal initial)
    : QObject(&widget)
    , m_widget(widget)
    , m_value(initial)
    , m_target(initial)
{
    m_animation.setDuration(int(duration.count()));
    m_animation.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_value = value.toReal();
        m_widget.update();
        Q_EMIT changed(m_value);
    });
    widget.installEventFilter(this);
}

void EasedValue::setTarget(qreal target)
{
    // Asking again for the same target must not restart an ease already on its way there.
    if (target == m_target && (isRunning() || m_value == target))
        return;
    m_target = target;
    if (!m_widget.isVisible()) {
        jumpTo(target);
        return;
    }
    m_animation.stop();
    // A new target starts from the current value: turned back to 0 at 0.4, it runs from 0.4 to 0
    // over the full duration.
    m_animation.setStartValue(m_value);
    m_animation.setEndValue(target);
    m_animation.start();
}

void EasedValue::jumpTo(qreal value)
{
    m_animation.stop();
    m_value = value;
    m_target = value;
    m_widget.update();
    Q_EMIT changed(m_value);
}

bool EasedValue::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_widget && event->type() == QEvent::Hide && isRunning())
        jumpTo(m_target);
    return QObject::eventFilter(watched, event);
}

} // namespace velk
