#pragma once

#include <Velk/Detection/AttentionSignal.h>

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <mutex>
#include <optional>

namespace velk {

// Recognises, without a language model, that the program in a terminal waits for the user: a
// fixed rule table over the bottom six non-empty screen lines, and a trailing-prompt heuristic
// over the last one (or, where that asks nothing, a pointer menu at the bottom and the line above it
// that asks). Each terminal session owns one for its lifetime. Calls may come from any
// thread and run one at a time; neither recogniser throws or fails on any input.
class AttentionDetector {
public:
    struct PatternDef {
        QRegularExpression regex;
        AttentionKind kind = AttentionKind::generalInput;
        QString description;
        std::optional<QString> programContext;
        std::optional<QString> questionOverride;
        QStringList options;
        // Matches only in a list of circle options, one of them not chosen, right under the line that
        // asks; that line is the question.
        bool amongOptionsOnly = false;
    };

    AttentionDetector();
    virtual ~AttentionDetector();
    AttentionDetector(const AttentionDetector&) = delete;
    AttentionDetector& operator=(const AttentionDetector&) = delete;

    // A rule's find and the index of the line it matched.
    struct Found {
        AttentionSignal signal;
        qsizetype lineIndex = 0;
    };

    // lines: the screen's lines, top to bottom. A signal with source pattern, or nothing.
    virtual std::optional<AttentionSignal> detect(const QStringList& lines);
    // The lowest line that a rule matches, of the bottom six non-empty ones (for a list of circle
    // options, the line that asks above it); a settled line (its flag true in `settled`, which may be
    // shorter than `lines`) still counts among the six but is never the find.
    std::optional<Found> find(const QStringList& lines, const QList<bool>& settled = {});
    // A signal with source heuristic, or nothing.
    virtual std::optional<AttentionSignal> detectTrailingPrompt(const QStringList& lines);
    // The heuristic's find and the index of the line that asks: the last line that holds text, or,
    // where that asks nothing, the line above a pointer menu. A menu takes keys one at a time: while
    // the terminal reads whole lines (canonical mode), rows with a pointer are text a program printed.
    std::optional<Found> findTrailingPrompt(const QStringList& lines, bool terminalReadsLines);

    // A screen line as a question: without the borders and padding of a box drawn around it.
    static QString withoutBorders(QStringView line);
    // The number that picks such a choice ("2" for "2. No"); nothing for any other option.
    static std::optional<QString> choiceNumber(QStringView option);
    // The numbers that pick a numbered menu's choices, in order; none unless every option is one.
    static QStringList choiceNumbers(const QStringList& options);

    // The compiled rules in table order; a rule that failed to compile is absent.
    const QList<PatternDef>& patterns() const { return m_patterns; }

private:
    static const QList<PatternDef>& compiledRules();
    static std::optional<Found> lastLineAsks(const QStringList& lines);
    static bool matchesRow(const QRegularExpression& rule, const QString& text);
    QHash<qsizetype, qsizetype> circleOptions(const QStringList& lines, const QList<qsizetype>& indexes,
                                              const QStringList& window) const;

    // A session's monitor and its deferred check may call from different threads.
    std::mutex m_mutex;
    QList<PatternDef> m_patterns;
};

} // namespace velk
