#include "LoadingSpinner.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace velk {

namespace {

constexpr int turnMilliseconds = 900;

} // namespace

LoadingSpinner::LoadingSpinner(QWidget& widget)
    : QObject(&widget)
    , m_widget(widget)
    , m_onScreen(widget.isVisible())
{
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(360.0);
    m_turn.setDuration(turnMilliseconds);
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, &widget, qOverload<>(&QWidget::update));
    widget.installEventFilter(this);
}

void LoadingSpinner::setSpinning(bool spinning)
{
    m_spinning = spinning;
    follow();
    m_widget.update();
}

void LoadingSpinner::follow()
{
    if (m_spinning && m_onScreen && m_widget.isVisible()) {
        if (!isTurning())
            m_turn.start();
    } else {
        m_turn.stop();
    }
}

bool LoadingSpinner::eventFilter(QObject* watched, QEvent* event)
{
    // A minimised window's widgets stay "visible" but get a hide event: the spinner stops all the same.
    if (watched == &m_widget && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        m_onScreen = event->type() == QEvent::Show;
        follow();
    }
    return QObject::eventFilter(watched, event);
}

void LoadingSpinner::paint(QPainter& painter, const QRectF& frame, const QColor& colour) const
{
    // Half the size of a regular small indicator, as in the row's 10-point icon frame.
    const QRectF ring = frame.adjusted(1, 1, -1, -1);
    QPen pen(colour, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double angle = m_turn.currentValue().toDouble();
    painter.drawArc(ring, int(-angle * 16), 270 * 16);
    painter.restore();
}

} // namespace velk
