#include "InlineQuestionOverlay.h"

#include "EscDismissFilter.h"
#include "InlineQuestionPresenter.h"

#include <Velk/AnswerSurface/QuestionCard.h>
#include <Velk/AnswerSurface/QuestionCardModel.h>
#include <Velk/Detection/LocalLLM.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Sessions/VelkTerminalView.h>
#include <Velk/Shell/Palette.h>

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace velk {

namespace {

// The canvas colour rising from clear to 0.85 along the terminal's bottom, behind the card.
class CardFade : public QWidget {
public:
    explicit CardFade(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QRect cardGeometry;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor canvas = Palette::canvas().resolve(appearanceOf(palette()));
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, withOpacity(canvas, 0));
        gradient.setColorAt(1, withOpacity(canvas, 0.85));
        painter.fillRect(rect(), gradient);
        // The card's shadow: black at 0.35, spread 24 below an offset of 12, only around the card:
        // the glass would show it through.
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF cardRect = QRectF(cardGeometry.translated(-pos()));
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        QPainterPath cardPath;
        cardPath.addRoundedRect(cardRect, QuestionCard::cornerRadius, QuestionCard::cornerRadius);
        painter.setClipPath(outside.subtracted(cardPath));
        const QRectF card = cardRect.translated(0, 12);
        constexpr int steps = 8;
        for (int step = steps; step >= 1; --step) {
            const qreal spread = 24.0 * step / steps;
            QPainterPath path;
            path.addRoundedRect(card.adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2),
                                QuestionCard::cornerRadius + spread / 2, QuestionCard::cornerRadius + spread / 2);
            painter.fillPath(path, QColor(0, 0, 0, int(255 * 0.35 / steps)));
        }
    }
};

} // namespace

InlineQuestionOverlay::InlineQuestionOverlay(TerminalSession& session, QWidget& stack)
    : QObject(&stack)
    , m_session(&session)
    , m_stack(stack)
    , m_presenter(std::make_unique<InlineQuestionPresenter>(session))
    , m_model(std::make_unique<QuestionCardModel>([] { return LocalLLM::shared().effectiveBackend(); }))
{
    connect(m_presenter.get(), &InlineQuestionPresenter::shownSignalChanged, this, &InlineQuestionOverlay::showSignal);
    connect(m_model.get(), &QuestionCardModel::answered, this, [this](const QString& answer) {
        if (m_model->signal())
            m_presenter->answer(m_model->signal()->id, answer);
    });
    connect(m_model.get(), &QuestionCardModel::dismissed, this, [this] {
        if (m_model->signal())
            m_presenter->dismiss(m_model->signal()->id);
    });
    // Chips and a streamed headline change the card's height after it shows.
    connect(m_model.get(), &QuestionCardModel::contentChanged, this, [this] {
        QMetaObject::invokeMethod(this, &InlineQuestionOverlay::place, Qt::QueuedConnection);
    });
    stack.installEventFilter(this);
}

InlineQuestionOverlay::~InlineQuestionOverlay()
{
    m_escFilter.reset();
    delete m_card;
    delete m_fade;
}

QuestionCard* InlineQuestionOverlay::card() const
{
    return m_card;
}

void InlineQuestionOverlay::showSignal()
{
    const std::optional<AttentionSignal>& signal = m_presenter->shownSignal();
    m_escFilter.reset();
    if (!signal || !m_session) {
        // Once answered, the next keys belong to the terminal again, as they did before the card took them.
        const bool cardHadKeyboard = m_card && m_card->isAncestorOf(m_stack.window()->focusWidget());
        // The answer or dismissal that cleared the signal may still be on its way out of the card
        // (its field, a chip or a button): the card goes once that call has returned.
        for (QWidget* leaving : {static_cast<QWidget*>(m_card), m_fade}) {
            if (!leaving)
                continue;
            leaving->hide();
            leaving->deleteLater();
        }
        m_card = nullptr;
        m_fade = nullptr;
        if (cardHadKeyboard && m_session)
            m_session->terminalView().setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!m_card) {
        m_fade = new CardFade(&m_stack);
        m_card = new QuestionCard(*m_model, &m_stack);
    }
    m_model->show(*signal, m_session->previewLines());
    place();
    m_fade->show();
    m_fade->raise();
    m_card->show();
    m_card->raise();
    // Typing that goes on meanwhile keeps the keyboard on the terminal.
    if (m_presenter->cardTakesKeyboard())
        m_card->focusReplyFieldSoon([presenter = m_presenter.get()] { return presenter->cardTakesKeyboard(); });
    const QUuid id = signal->id;
    m_escFilter = std::make_unique<EscDismissFilter>(*m_stack.window(), [this, id] { m_presenter->dismiss(id); });
}

void InlineQuestionOverlay::place()
{
    if (!m_card)
        return;
    const int width = std::min(maxCardWidth, m_stack.width() - 2 * sideMargin);
    const int forWidth = m_card->heightForWidth(width);
    const int height = forWidth > 0 ? forWidth : m_card->sizeHint().height();
    const int x = (m_stack.width() - width) / 2;
    const QRect card(x, m_stack.height() - bottomMargin - height, width, height);
    m_card->setGeometry(card);
    auto* fade = static_cast<CardFade*>(m_fade);
    fade->setGeometry(0, m_stack.height() - fadeHeight, m_stack.width(), fadeHeight);
    fade->cardGeometry = card;
    fade->update();
}

bool InlineQuestionOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_stack && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        place();
    return false;
}

} // namespace velk
