#pragma once

#include <Velk/Detection/AttentionSignal.h>

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace velk {

class LLMBackend;
class LLMTextStream;

// What the question card shows and sends for one waiting terminal, free of any widget. An agent's
// own question is shown as asked, with its options as replies; for a question read from the
// screen the language model summarises the last screen lines into the headline (streamed, each
// element replacing the one before) and suggests replies, repeats dropped. Until the model gives
// its own, when there is none (as on Linux), or when its summary fails midway, the headline is the
// question read from the screen and the replies are a numbered menu's choices ("1. Yes" typing "1")
// or else the answers the notification offers for the kind ("Yes" typing "y"). The card hands every
// answer and the dismissal to its host; it never hides itself and never logs what it sends. GUI thread.
class QuestionCardModel : public QObject {
    Q_OBJECT

public:
    static constexpr int modelLines = 25;
    using BackendSource = std::function<std::shared_ptr<LLMBackend>()>;

    // `backend` is asked each time a signal's work starts, so a change of backend applies to the
    // next signal.
    QuestionCardModel(BackendSource backend, QObject* parent = nullptr);
    ~QuestionCardModel() override;

    // The last 25 lines (all when fewer) joined by line feeds, neither trimmed nor dropped.
    static QString modelText(const QStringList& previewLines);
    // First occurrences in order. Replies that differ only in letter case or surrounding blanks look
    // the same on a chip and mean the same to the program, so the first of them stands for all.
    static QStringList uniqueReplies(const QStringList& replies);

    // Shows a signal with the screen lines of the moment. A signal with another id restarts the
    // summary and the suggestions; what an earlier signal left stays until they replace it.
    void show(const AttentionSignal& signal, const QStringList& previewLines);
    const std::optional<AttentionSignal>& signal() const { return m_signal; }

    const std::optional<QString>& summary() const { return m_summary; }
    bool showsHeadline() const { return m_summary && !m_summary->isEmpty(); }
    bool showsReason() const;
    QString reason() const;
    // What the chips say, in order.
    const QStringList& suggestions() const { return m_suggestions; }
    // An empty reply is sent as a bare Return and shown as "↵".
    static QString chipLabel(const QString& suggestion);
    bool masksReply() const;

    const QString& replyText() const { return m_replyText; }
    void setReplyText(const QString& text);
    bool canSend() const;

    void submitReply();
    void sendSuggestion(int index);
    void dismiss();

Q_SIGNALS:
    void contentChanged();
    void replyTextChanged(const QString& text);
    void answered(const QString& answer);
    void dismissed();

private:
    void loadSummary(const QStringList& previewLines);
    void loadSuggestions(const QStringList& previewLines);
    void setSuggestions(const QStringList& labels, const QStringList& answers);
    // The replies offered for a question read from the screen: its menu's choices, else the
    // notification's answers for its kind while the model gives none of its own.
    void offerTheQuestionsOwnAnswers();

    BackendSource m_backendSource;
    std::optional<AttentionSignal> m_signal;
    std::optional<QString> m_summary;
    QStringList m_suggestions;
    // What each chip sends: its text, or for the notification's answers the letter they type.
    QStringList m_suggestionAnswers;
    QString m_replyText;
    std::unique_ptr<LLMTextStream> m_summaryStream;
    // Tells a suggestion answer which signal's work it belongs to.
    quint64 m_generation = 0;
    // The signal's options are a menu the screen shows (numbered or radio rows): they are the chips,
    // and the model suggests nothing beside them.
    bool m_menuOnScreen = false;
};

} // namespace velk
