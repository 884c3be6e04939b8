#pragma once

#include "TriageCardPresenter.h"

#include <QGraphicsEffect>
#include <QPointer>
#include <QUuid>
#include <QPointF>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>
#include <memory>


class QVBoxLayout;

namespace velk {

class LightAttentionRow;
class QuestionCard;
class QuestionCardModel;
class TerminalSession;

// The card of one waiting terminal on the triage screen: its title and folder, the agent-managed
// badge, and its question (or the light row for a signal that asks nothing). Dragged sideways it
// follows the pointer, turning and fading; released beyond the threshold it flies out and, a moment
// later, opens the terminal (to the right) or skips to the next card (to the left); released short
// of it, it springs back. A thin binding of TriageCardPresenter.
class TriageCard : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> onSkip;
        std::function<void()> onOpen;
        std::function<void()> onDismiss;
    };

    static constexpr int maxWidth = 560;

    TriageCard(TerminalSession& session, Actions actions, QWidget* parent = nullptr);
    ~TriageCard() override;

    TriageCardPresenter& presenter() const { return *m_presenter; }
    // The card's horizontal drag offset as drawn now.
    double dragX() const { return m_dragX; }
    // The question card while the signal asks a question, else null.
    QuestionCard* questionCard() const { return m_questionCard; }

    // As wide as it may be: the host narrows it to what it offers.
    QSize sizeHint() const override;

Q_SIGNALS:
    // A release beyond the threshold has carried the card out to the right (open) or the left
    // (skip), the card stands in its place again and the swipe's action has run.
    void flewOut(TriageCardPresenter::Release release);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showContent();
    void clearContent();
    void setDragX(double dragX);
    // Moves the offset to `target` along `progress`, a function of the seconds since the start
    // giving the fraction of the way, over `seconds`.
    void animateDragX(double target, std::function<double(double)> progress, double seconds);
    void commitSwipe(TriageCardPresenter::Release release, std::function<void()> action);

    std::unique_ptr<TriageCardPresenter> m_presenter;
    Actions m_actions;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_badge = nullptr;
    // A child of the question card.
    QPointer<QuestionCardModel> m_questionModel;
    QuestionCard* m_questionCard = nullptr;
    LightAttentionRow* m_lightRow = nullptr;
    QUuid m_shownSignal;

    double m_dragX = 0;
    QPointer<QGraphicsEffect> m_effect;
    QVariantAnimation m_motion;
    std::function<double(double)> m_progress;
    double m_motionFrom = 0;
    double m_motionTo = 0;
    double m_motionSeconds = 0;
    std::optional<QPointF> m_pressAt;
    bool m_dragging = false;
};

} // namespace velk
