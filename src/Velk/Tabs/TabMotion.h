#pragma once

#include <QGraphicsEffect>

#include <chrono>

namespace velk {

class EasedValue;

// How a tab button enters, leaves and changes place in the strip, drawn over the button without
// touching the layout: a new tab scales up from 0.7 at its leading edge while it fades in, a closed
// tab fades out and is then deleted, a tab that changed place slides from where it was. It runs only
// while the strip is on screen; off screen every motion ends at once. At rest it leaves the button.
class TabMotion : public QGraphicsEffect {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds duration{400};

    // Puts the motion on `button`, which owns it; `strip` is the widget whose visibility counts.
    static TabMotion& of(QWidget& button, QWidget& strip);

    void enter();
    void leave();
    void slideFrom(qreal offset);
    bool isMoving() const;
    // What is drawn now: opacity, scale at the leading edge, horizontal offset.
    qreal opacity() const;
    qreal scale() const;
    qreal offset() const;

protected:
    QRectF boundingRectFor(const QRectF& rect) const override;
    void draw(QPainter* painter) override;

private:
    TabMotion(QWidget& button, QWidget& strip);
    // Takes the motion off its button once nothing moves; deletes it.
    void retireIfSettled();

    QWidget& m_button;
    EasedValue* m_presence = nullptr;
    EasedValue* m_slide = nullptr;
    bool m_leaving = false;
    qreal m_slideFrom = 0;
};

} // namespace velk
