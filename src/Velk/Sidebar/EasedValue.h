#pragma once

#include <QObject>
#include <QVariantAnimation>

#include <chrono>

class QWidget;

namespace velk {

// A number between 0 and 1 that eases in and out to its target over a fixed time, repainting its
// widget at each step. It moves only while the widget is on screen: a hidden widget takes the
// target at once, and no timer runs for it.
class EasedValue : public QObject {
    Q_OBJECT

public:
    EasedValue(QWidget& widget, std::chrono::milliseconds duration, qreal initial = 0);

    qreal value() const { return m_value; }
    qreal target() const { return m_target; }
    bool isRunning() const { return m_animation.state() == QAbstractAnimation::Running; }
    // Eases to the target when the widget is visible, else takes it at once.
    void setTarget(qreal target);
    // Takes the value at once.
    void jumpTo(qreal value);

Q_SIGNALS:
    // Each step of the ease, and a jump.
    void changed(qreal value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_widget;
    QVariantAnimation m_animation;
    qreal m_value;
    qreal m_target;
};

} // namespace velk
