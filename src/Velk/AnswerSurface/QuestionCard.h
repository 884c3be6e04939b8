#pragma once

#include <Velk/Detection/AttentionSignal.h>

#include <QStringList>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace velk {

class GlassButton;
class QuestionCardModel;

// The one surface on which the user answers a waiting terminal: the headline, the model's reason,
// one-click replies, the reply field (masked for passwords) with its send button, and a round
// close button. A thin binding of QuestionCardModel; answers and the dismissal leave through the
// model's signals, and the host removes the card.
class QuestionCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int cornerRadius = 18;

    explicit QuestionCard(QuestionCardModel& model, QWidget* parent = nullptr);

    // Gives the reply field the keyboard a moment after the card comes on screen, if `stillWanted`
    // (when given) still says so then.
    void focusReplyFieldSoon(std::function<bool()> stillWanted = {});
    QLineEdit& replyField() const { return *m_reply; }
    GlassButton& sendButton() const { return *m_send; }
    GlassButton& closeButton() const { return *m_close; }
    // The reply chips shown now, in order.
    const QList<GlassButton*>& chips() const { return m_chips; }
    QLabel& headline() const { return *m_headline; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showContent();
    void showReplyState();
    void rebuildChips();

    QuestionCardModel& m_model;
    QLabel* m_headline = nullptr;
    QWidget* m_reasonRow = nullptr;
    QLabel* m_reason = nullptr;
    QScrollArea* m_chipStrip = nullptr;
    QWidget* m_chipRow = nullptr;
    QHBoxLayout* m_chipLayout = nullptr;
    QStringList m_chipTexts;
    QList<GlassButton*> m_chips;
    QWidget* m_well = nullptr;
    QLineEdit* m_reply = nullptr;
    GlassButton* m_send = nullptr;
    GlassButton* m_close = nullptr;
};

} // namespace velk
