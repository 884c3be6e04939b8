#pragma once

#include "ScreenSnapshot.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velk {

// Where the questions of one terminal stand in its history, and what became of each: raised, then
// answered from a surface, answered by the user's own typing, dismissed, or gone past by the program
// without an answer. A line that was answered, dismissed or gone past is settled: it is never a
// question again while it stands unchanged at its place (the reply echoed after it counts as
// unchanged), and neither is any line above it, which the program has gone past. An open question
// (raised or held) stands while its program waits on it: when the program writes after it, on its line
// or below it with the cursor shown, the session is asked whether the program still waits there (its
// options came in a later write, a background job printed, or the program is still reading the
// terminal); when not, it has gone past. Nobody but the program writes after an open question on its
// line: Velk's own answer and the user's typing settle the question before their echo comes. A question
// the program went past is withdrawn, and open again when the program is brought back to it. A program
// that hides its cursor draws its screen in place (its options, a status line below a box), so only a
// changed or vanished line, or text after it, ends its question. The same words written anew, on a new
// line or over the old place after it showed something else or after the program wiped the screen, are
// a new question; but a raised one that its program, still in front, draws again with the lines under
// it at another place (cleared and drawn again under new output, pushed down by lines above it) is the
// same question, which moves there. Places follow the screen: a line is forgotten once it leaves the
// screen or changes, and a resize that reflows the screen moves each remembered line to where its text
// went. A raised or
// held question is the exception while its program still waits on it: scrolled away or written over,
// it stands as asked when the session says the program still reads for it; a raised one erased with
// nothing else drawn since stands until drawn again at its place (a redraw that came in two writes) or
// given up on. The normal screen and a full-screen program's own screen are remembered apart. Plain
// data, no timing; GUI thread.
class QuestionHistory {
public:
    // Held: found, but not raised (asked again too soon after a dismissal, watched when its program was
    // suspended, waited on again once brought back, or found where its program waits while raising was
    // held back); still a question until the program goes past it or the user types into it.
    // Withdrawn: raised or held, and the program went on without an answer (or left the foreground);
    // settled while it stands, unless the program that asked is brought back to wait on it. Passed:
    // above a line that was answered, raised or dismissed.
    enum class State { raised, held, answered, typed, dismissed, withdrawn, passed };

    // The lines that may hold the question: the screen's lines down to the cursor (all of them while
    // the cursor is hidden), top to bottom, with whether each is settled (or the rest of a raised
    // question that a resize wrapped onto it).
    struct Region {
        QList<ScreenSnapshot::Line> lines;
        QList<bool> settled;
        QStringList texts() const;
    };

    // Who asked an open question, as the session saw it when the question was found: the terminal's
    // foreground process group, and how many times the shell had shown its prompt by then.
    struct Asker {
        qint32 group = 0;
        quint64 prompts = 0;
    };
    // An open question the program wrote after: on its own line (text after it), or below it; or a
    // raised one no longer shown as asked (scrolled away, erased or written over).
    struct WentOn {
        qint64 line = 0;
        Asker asker;
        bool onItsLine = false;
        bool gone = false;
    };
    // Whether the program still waits on the question it wrote after.
    using StillWaits = std::function<bool(const WentOn&)>;

    // Without a judge, writing after an open question goes past it. The foreground group is the
    // terminal's now (0 when unknown).
    void follow(const ScreenSnapshot& snapshot, const StillWaits& stillWaits = {}, qint32 foregroundGroup = 0);
    Region region() const;

    // The question at the line was raised; a later raise replaces it. The lines above it are passed:
    // the program waits at the lowest question.
    void raise(qint64 line, const Asker& asker);
    // The raised question's line, while it stands on the screen (or still waits unseen) and the program
    // has not gone past it.
    std::optional<qint64> raisedLine() const;
    // The raised question was erased and nothing else drawn since: it may be drawn again at its place.
    bool raisedIsErased() const;
    // It was not drawn again: the program has gone on without it.
    void forgetErased();
    // The open questions, on either screen, whose program has ended or left the foreground: none is
    // waited on any more (one that a stopped program left may be waited on again when it is back).
    void withdrawAskedBy(const std::function<bool(const Asker&)>& left);
    // The question at the line was found but may not be raised yet.
    void hold(qint64 line, const Asker& asker);
    // A question held where the cursor waited that no longer stands there as the program's last line
    // (output went on after it or pushed it away) while its program still waits on it: the screen will
    // not find it again. The lowest such one, with its words as found.
    struct Held {
        qint64 line = 0;
        QString asked;
    };
    std::optional<Held> heldAwayFromItsPlace() const;
    // The user typed into the program: the held questions are theirs to answer, as a raised one is.
    void typedInto();
    // The raised question ended (answered or dismissed), or the line was answered by typing. The line's
    // text, and how many times the screen had been wiped, are read from the screen last followed, or
    // given when the screen has not caught up yet.
    void settle(qint64 line, State state, const std::optional<QString>& text = std::nullopt,
                std::optional<quint64> erasures = std::nullopt);
    bool isSettled(qint64 line) const;
    // The shell shows its prompt at the line: whatever ran has left the foreground, and nothing above the
    // prompt is waited on, nor what it left below the prompt (a program that hid its cursor or drew its
    // own screen) while that stands as it was. Open questions there are withdrawn (their program may be
    // brought back to them); the rest, the shell's word on a stopped job among it, is history.
    void shellPromptAt(qint64 line, const QList<ScreenSnapshot::Line>& leftBelow = {});
    // An open question's line as it read when the question was found there, when text came after it on
    // its line since (the ^Z echoed as its program was suspended).
    std::optional<QString> askedAt(qint64 line) const;
    // Whether a question that asker's program withdrew from, by leaving the foreground, may be waited on
    // again now that the program is back in front: the shell has shown its prompt since it was asked.
    bool mayBeWaitedOnAgain(const Asker& asker) const;
    // That program waits again where it left: its lowest such question is open again, as if just found.
    void reopen(const Asker& asker);

private:
    struct Entry {
        qint64 line = 0;
        QString text;
        State state = State::raised;
        // A row that a resize cut from the line above: part of that question, never one of its own.
        bool continuation = false;
        // A raised or held question: the lowest line the screen held, or the cursor's, when it was found
        // or last judged still waiting.
        qint64 bottom = 0;
        Asker asker;
        // How many times the screen had been wiped when the line was last seen standing.
        quint64 erasures = 0;
        // A raised or held question: what the line said when it was found, without what came after it
        // on its line since.
        QString asked;
        // A raised question no longer shown as asked that its program still reads for.
        bool unseen = false;
        // A raised question erased with nothing else drawn since.
        bool erased = false;
        // A held question found on the line the cursor waited at, the lowest the program had written.
        bool atTheCursor = false;
        // A raised question: its line and those below it down to the lowest one written (its options,
        // the hint under them), as last seen standing.
        QList<ScreenSnapshot::Line> block = {};
    };

    const ScreenSnapshot::Line* lineAt(qint64 number) const;
    const Entry* entryAt(qint64 line) const;
    Entry* entryAt(qint64 line);
    void reanchor(const ScreenSnapshot& before, const ScreenSnapshot& after);
    void followTheRaisedOneDrawnElsewhere(qint32 foregroundGroup);
    std::optional<qint64> placeOf(const QList<ScreenSnapshot::Line>& block, qint64 besides) const;
    QList<ScreenSnapshot::Line> blockFrom(qint64 line) const;
    void passLinesAbove(qint64 line);
    void passLines(qint64 first, qint64 end, State open);
    void passWhatTheProgramWentPast(const QList<qint64>& writtenAfter, const StillWaits& stillWaits);
    bool waitsUnseen(Entry& entry, const QList<ScreenSnapshot::Line>& before, bool mayBeRedrawn,
                     const StillWaits& stillWaits);
    void withdraw(Entry& entry);
    std::optional<qsizetype> reopenable(const Asker& asker) const;
    static bool standsUnchanged(const QString& remembered, const QString& shown);

    ScreenSnapshot m_screen;
    // The lines of the normal screen wait, unchecked, while a full-screen program shows its own.
    QList<Entry> m_entries;
    QList<Entry> m_otherScreensEntries;
    // What the screen showed when the raised question was erased: what comes back the same is its
    // redraw, anything else is the program drawing something else.
    QList<ScreenSnapshot::Line> m_beforeErasure;
};

} // namespace velk
