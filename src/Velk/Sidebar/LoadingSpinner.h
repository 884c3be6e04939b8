#pragma once

#include <QColor>
#include <QObject>
#include <QVariantAnimation>

class QPainter;
class QRectF;
class QWidget;

namespace velk {

// The small turning arc a row shows while its page loads. It turns only while it is asked to and
// its widget is on screen.
class LoadingSpinner : public QObject {
    Q_OBJECT

public:
    explicit LoadingSpinner(QWidget& widget);

    void setSpinning(bool spinning);
    bool isSpinning() const { return m_spinning; }
    bool isTurning() const { return m_turn.state() == QAbstractAnimation::Running; }
    void paint(QPainter& painter, const QRectF& frame, const QColor& colour) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QWidget& m_widget;
    QVariantAnimation m_turn;
    bool m_spinning = false;
    bool m_onScreen;
};

} // namespace velk
