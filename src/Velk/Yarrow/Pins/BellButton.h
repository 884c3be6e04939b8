#pragma once

#include "BellPresenter.h"

#include <QAbstractButton>
#include <QPointer>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace velk {

class HoverHighlightFrame;

// The subscribe bell: shows BellPresenter, follows the nearest HoverHighlightFrame around it, and fades
// in or out (0.12 s) as it becomes visible or not. Once faded out it is hidden, keeping its place: clicks go
// through to the row and screen readers pass over it. The medium bell is a Tab stop that Space and
// Return press; every bell says what a press does and whether its entity is subscribed.
class BellButton : public QAbstractButton {
    Q_OBJECT
public:
    BellButton(PinsStore& store, YarrowProduct product, BellPresenter::Entity entity, BellPresenter::Size size,
               QWidget* parent = nullptr);

    const BellPresenter& presenter() const { return m_presenter; }
    // Whether the bell counts as shown (its fade may still run).
    bool shownToUser() const { return m_shown; }
    qreal opacity() const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void followFrame();
    void refresh();

    BellPresenter m_presenter;
    QPointer<HoverHighlightFrame> m_frame;
    QGraphicsOpacityEffect* m_effect = nullptr;
    QPropertyAnimation* m_fade = nullptr;
    bool m_shown = false;
};

} // namespace velk
