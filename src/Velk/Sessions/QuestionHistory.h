#pragma once

#include "ScreenSnapshot.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velk {

// Where the questions of one terminal stand in its history, and what became of each: raised, then
// answered from a surface, answered by the user's own typing, or dismissed. A line that was answered
// or dismissed is settled: it is never a question again while it stands unchanged at its place (the
// reply echoed after it counts as unchanged), and neither is any line above it, which the program
// has gone past. The same words written anew, on a new line or over the
// old place after it showed something else, are a new question. Places follow the screen: a line is
// forgotten once it leaves the screen or changes, and a resize that reflows the screen moves each
// remembered line to where its text went. The normal screen and a full-screen program's own screen
// are remembered apart. Plain data, no timing; GUI thread.
class QuestionHistory {
public:
    // Passed: above a line that was answered or dismissed, never answered itself.
    enum class State { raised, answered, typed, dismissed, passed };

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

    // The question at the line was raised; a later raise replaces it.
    void raise(qint64 line);
    // The raised question's line, while it stands on the screen.
    std::optional<qint64> raisedLine() const;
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
    };

    const ScreenSnapshot::Line* lineAt(qint64 number) const;
    const Entry* entryAt(qint64 line) const;
    Entry* entryAt(qint64 line);
    void reanchor(const ScreenSnapshot& before, const ScreenSnapshot& after);
    void passLinesAbove(qint64 line);
    static bool standsUnchanged(const QString& remembered, const QString& shown);

    ScreenSnapshot m_screen;
    // The lines of the normal screen wait, unchecked, while a full-screen program shows its own.
    QList<Entry> m_entries;
    QList<Entry> m_otherScreensEntries;
};

} // namespace velk
