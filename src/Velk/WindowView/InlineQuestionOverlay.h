#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace velk {

class EscDismissFilter;
class InlineQuestionPresenter;
class QuestionCard;
class QuestionCardModel;
class TerminalSession;

// Floats the question card over the bottom of a terminal while the presenter says so, with a fade
// behind it that lets clicks through to the terminal; only the card takes clicks. While the card
// shows, Escape in the card's window dismisses its question. Lives on the terminal's stack widget
// and places its two widgets there as the stack resizes.
class InlineQuestionOverlay : public QObject {
    Q_OBJECT

public:
    static constexpr int maxCardWidth = 560;
    static constexpr int sideMargin = 24;
    static constexpr int bottomMargin = 28;
    static constexpr int fadeHeight = 260;

    InlineQuestionOverlay(TerminalSession& session, QWidget& stack);
    ~InlineQuestionOverlay() override;

    InlineQuestionPresenter& presenter() const { return *m_presenter; }
    // The card while it is shown, else null.
    QuestionCard* card() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSignal();
    void place();

    QPointer<TerminalSession> m_session;
    QWidget& m_stack;
    std::unique_ptr<InlineQuestionPresenter> m_presenter;
    std::unique_ptr<QuestionCardModel> m_model;
    QWidget* m_fade = nullptr;
    QuestionCard* m_card = nullptr;
    std::unique_ptr<EscDismissFilter> m_escFilter;
};

} // namespace velk
