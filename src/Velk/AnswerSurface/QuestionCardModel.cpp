#include "QuestionCardModel.h"

#include <Velk/Attention/NotificationCategory.h>
#include <Velk/Detection/AttentionDetector.h>
#include <Velk/Detection/LLMBackend.h>
#include <Velk/Detection/LLMTextStream.h>
#include <Velk/Detection/MenuRows.h>

#include <QCoro/QCoroTask>
#include <QSet>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

using Source = AttentionSignal::Source;

// The question line read from the screen; a signal without one says what it waits for.
QString questionOnScreen(const AttentionSignal& signal)
{
    if (signal.question && !signal.question->trimmed().isEmpty())
        return signal.question->trimmed();
    return signal.description.trimmed();
}

QCoro::Task<> fetchSuggestions(QPointer<QuestionCardModel> model, std::shared_ptr<LLMBackend> backend, QString text,
                               std::function<void(const QStringList&)> done)
{
    const QStringList replies = co_await backend->suggestReplies(text);
    if (model)
        done(replies);
}

} // namespace

QuestionCardModel::QuestionCardModel(BackendSource backend, QObject* parent)
    : QObject(parent)
    , m_backendSource(std::move(backend))
{
}

QuestionCardModel::~QuestionCardModel() = default;

QString QuestionCardModel::modelText(const QStringList& previewLines)
{
    return previewLines.mid(std::max<qsizetype>(0, previewLines.size() - modelLines)).join(u'\n');
}

QStringList QuestionCardModel::uniqueReplies(const QStringList& replies)
{
    // "Yes" and "yes" may type different things into a program that tells them apart: only exact
    // repeats go.
    QStringList unique;
    QSet<QString> seen;
    for (const QString& reply : replies) {
        if (seen.contains(reply))
            continue;
        seen.insert(reply);
        unique.append(reply);
    }
    return unique;
}

void QuestionCardModel::show(const AttentionSignal& signal, const QStringList& previewLines)
{
    const bool sameSignal = m_signal && m_signal->id == signal.id;
    const bool newOptions = sameSignal && m_signal->options != signal.options;
    m_signal = signal;
    // Numbered rows, or the radio list the screen shows: the program takes only those.
    m_menuOnScreen = m_signal->source != Source::explicitRequest &&
                     (!AttentionDetector::choiceNumbers(m_signal->options).isEmpty() ||
                      MenuRows::radioSelection(previewLines, m_signal->options).has_value());
    if (!sameSignal) {
        ++m_generation;
        m_summaryStream.reset();
        loadSummary(previewLines);
        loadSuggestions(previewLines);
    } else if (newOptions && m_menuOnScreen) {
        // The question's menu came after it: its choices replace whatever was offered before.
        offerTheQuestionsOwnAnswers();
    }
    Q_EMIT contentChanged();
}

void QuestionCardModel::setSuggestions(const QStringList& labels, const QStringList& answers)
{
    m_suggestions = labels;
    m_suggestionAnswers = answers;
}

void QuestionCardModel::loadSummary(const QStringList& previewLines)
{
    if (m_signal->source == Source::explicitRequest) {
        m_summary = m_signal->question;
        return;
    }
    // Shown until a summary streams in, and for good when none comes.
    m_summary = questionOnScreen(*m_signal);
    const std::shared_ptr<LLMBackend> backend = m_backendSource ? m_backendSource() : nullptr;
    if (!backend)
        return;
    m_summaryStream = backend->summarizeQuestion(modelText(previewLines));
    connect(m_summaryStream.get(), &LLMTextStream::textReceived, this, [this](const QString& text) {
        // An empty element says nothing: the question stays.
        if (text.trimmed().isEmpty())
            return;
        m_summary = text;
        Q_EMIT contentChanged();
    });
    // A summary cut off midway says less than the question it was to sum up.
    connect(m_summaryStream.get(), &LLMTextStream::finished, this, [this, stream = m_summaryStream.get()] {
        if (!stream->hasFailed())
            return;
        m_summary = questionOnScreen(*m_signal);
        Q_EMIT contentChanged();
    });
}

void QuestionCardModel::loadSuggestions(const QStringList& previewLines)
{
    if (m_signal->source == Source::explicitRequest) {
        setSuggestions(m_signal->options, m_signal->options);
        return;
    }
    offerTheQuestionsOwnAnswers();
    const std::shared_ptr<LLMBackend> backend = m_backendSource ? m_backendSource() : nullptr;
    if (!backend || m_menuOnScreen)
        return;
    const quint64 generation = m_generation;
    fetchSuggestions(this, backend, modelText(previewLines), [this, generation](const QStringList& replies) {
        // A menu takes only its own choices, also when they came while the model was asked.
        if (generation != m_generation || m_menuOnScreen)
            return;
        const QStringList unique = uniqueReplies(replies);
        if (unique.isEmpty())
            return;
        setSuggestions(unique, unique);
        Q_EMIT contentChanged();
    });
}

void QuestionCardModel::offerTheQuestionsOwnAnswers()
{
    // A menu's choices; a numbered one's each sent as the number that picks it.
    if (m_menuOnScreen) {
        const QStringList numbers = AttentionDetector::choiceNumbers(m_signal->options);
        setSuggestions(m_signal->options, numbers.isEmpty() ? m_signal->options : numbers);
        return;
    }
    // Otherwise the notification's answers for the kind.
    QStringList labels;
    QStringList answers;
    for (const NotificationAnswer& answer : notificationAnswers(categoryFor(m_signal->kind))) {
        labels.append(answer.label);
        answers.append(answer.text);
    }
    setSuggestions(labels, answers);
}

bool QuestionCardModel::showsReason() const
{
    return m_signal && m_signal->source != Source::explicitRequest && m_signal->debugReason &&
           !m_signal->debugReason->isEmpty();
}

QString QuestionCardModel::reason() const
{
    return showsReason() ? *m_signal->debugReason : QString();
}

QString QuestionCardModel::chipLabel(const QString& suggestion)
{
    return suggestion.isEmpty() ? u"\u21B5"_s : suggestion;
}

bool QuestionCardModel::masksReply() const
{
    return m_signal && m_signal->kind == AttentionKind::password;
}

void QuestionCardModel::setReplyText(const QString& text)
{
    if (m_replyText == text)
        return;
    m_replyText = text;
    Q_EMIT replyTextChanged(text);
}

bool QuestionCardModel::canSend() const
{
    return !m_replyText.trimmed().isEmpty();
}

void QuestionCardModel::submitReply()
{
    const QString answer = m_replyText.trimmed();
    if (answer.isEmpty())
        return;
    Q_EMIT answered(answer);
    setReplyText(QString());
}

void QuestionCardModel::sendSuggestion(int index)
{
    if (index < 0 || index >= m_suggestions.size())
        return;
    const QString answer = m_suggestionAnswers.at(index);
    Q_EMIT answered(answer);
    setReplyText(QString());
}

void QuestionCardModel::dismiss()
{
    Q_EMIT dismissed();
}

} // namespace velk
