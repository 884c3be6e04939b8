#pragma once

#include "ScreenSnapshot.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velk {

// Where the questions of one terminal stand in its history, and what became of each: raised, then
// answered from a surface, answered by the user's own typing, dismissed, or gone past by the program
// without an answer. A line that was answered, dismissed or gone past is settled: it is never a
// question again while it stands unchanged at its place (the reply echoed after it counts as
// unchanged), and neither is any line above it, which the program has gone past. A question is gone
// past once the program writes a line below where it waited, with the cursor shown: its read timed
// out, it went on to other output or a new prompt, or it ended and the shell's prompt came back. A
// program that hides its cursor draws in place, and its question ends when its line changes. The same
// words written anew, on a new line or over the
// old place after it showed something else, are a new question. Places follow the screen: a line is
// forgotten once it leaves the screen or changes, and a resize that reflows the screen moves each
// remembered line to where its text went. The normal screen and a full-screen program's own screen
// are remembered apart. Plain data, no timing; GUI thread.
class QuestionHistory {
public:
    // Held: found, but not raised (asked again too soon after a dismissal); still a question until the
    // program goes past it. Passed: gone past without an answer, or above a line that was answered,
    // raised or dismissed.
    enum class State { raised, held, answered, typed, dismissed, passed };

    // The lines that may hold the question: the screen's lines down to the cursor (all of them while
    // the cursor is hidden), top to bottom, with whether each is settled (or the rest of a raised
    // question that a resize wrapped onto it).
    struct Region {
        QList<ScreenSnapshot::Line> lines;
        QList<bool> settled;
        QStringList texts() const;
    };

    void follow(const ScreenSnapshot& snapshot);
    Region region() const;

    // The question at the line was raised; a later raise replaces it. The lines above it are passed:
    // the program waits at the lowest question.
    void raise(qint64 line);
    // The raised question's line, while it stands on the screen and the program has not gone past it.
    std::optional<qint64> raisedLine() const;
    // The question at the line was found but may not be raised yet.
    void hold(qint64 line);
    // The raised question ended (answered or dismissed), or the line was answered by typing. The line's
    // text is read from the screen last followed, or given when the screen has not caught up yet.
    void settle(qint64 line, State state, const std::optional<QString>& text = std::nullopt);
    bool isSettled(qint64 line) const;

private:
    struct Entry {
        qint64 line = 0;
        QString text;
        State state = State::raised;
        // A row that a resize cut from the line above: part of that question, never one of its own.
        bool continuation = false;
        // A raised or held question: the lowest line the screen held, or the cursor's, when it was found.
        qint64 bottom = 0;
    };

    const ScreenSnapshot::Line* lineAt(qint64 number) const;
    const Entry* entryAt(qint64 line) const;
    Entry* entryAt(qint64 line);
    void reanchor(const ScreenSnapshot& before, const ScreenSnapshot& after);
    void passLinesAbove(qint64 line);
    void passWhatTheProgramWentPast();
    static bool standsUnchanged(const QString& remembered, const QString& shown);

    ScreenSnapshot m_screen;
    // The lines of the normal screen wait, unchecked, while a full-screen program shows its own.
    QList<Entry> m_entries;
    QList<Entry> m_otherScreensEntries;
};

} // namespace velk
