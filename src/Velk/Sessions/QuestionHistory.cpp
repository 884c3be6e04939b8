#include "QuestionHistory.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace velk {

namespace {

// A row shorter than this, left at the start of a reflowed line, says too little to carry the line.
constexpr qsizetype fragmentMinimum = 4;

// The line the screen is read from: the cursor's when it is shown, else the lowest one.
qint64 bottomOf(const ScreenSnapshot& screen)
{
    if (screen.cursorLine)
        return *screen.cursorLine;
    return screen.lines.isEmpty() ? 0 : screen.lines.last().number;
}

// The lowest line the program has written to, or put its cursor on.
qint64 lowestOf(const ScreenSnapshot& screen)
{
    const qint64 text = screen.lines.isEmpty() ? 0 : screen.lines.last().number;
    return screen.cursorLine ? std::max(text, *screen.cursorLine) : text;
}

bool isOpen(QuestionHistory::State state)
{
    return state == QuestionHistory::State::raised || state == QuestionHistory::State::held;
}

} // namespace

QStringList QuestionHistory::Region::texts() const
{
    QStringList result;
    result.reserve(lines.size());
    for (const ScreenSnapshot::Line& line : lines)
        result.append(line.text);
    return result;
}

// What came after the question on its line (the echoed reply, or what the program wrote on after it)
// leaves the line where it was; anything else is another line.
bool QuestionHistory::standsUnchanged(const QString& remembered, const QString& shown)
{
    return shown.startsWith(remembered);
}

const ScreenSnapshot::Line* QuestionHistory::lineAt(qint64 number) const
{
    const auto found = std::find_if(m_screen.lines.begin(), m_screen.lines.end(),
                                    [number](const ScreenSnapshot::Line& line) { return line.number == number; });
    return found == m_screen.lines.end() ? nullptr : &*found;
}

void QuestionHistory::follow(const ScreenSnapshot& snapshot, const StillWaits& stillWaits, qint32 foregroundGroup)
{
    if (snapshot.alternate != m_screen.alternate)
        std::swap(m_entries, m_otherScreensEntries);
    const bool reflowed = (m_screen.rows != 0 || m_screen.columns != 0) &&
                          (m_screen.rows != snapshot.rows || m_screen.columns != snapshot.columns);
    // A program that shows its cursor and wipes its screen writes anew what follows: a question
    // answered there and asked again at the same place, in the same burst of output, is a new one. A
    // program that hides its cursor may wipe and redraw the same screen for every frame it draws.
    const bool wipesCount = snapshot.alternate == m_screen.alternate && snapshot.cursorLine.has_value();
    // Only an erasure on the same screen, in the same grid, can be undone by a redraw in place.
    const bool mayBeRedrawn = snapshot.alternate == m_screen.alternate && !reflowed;
    if (reflowed)
        reanchor(m_screen, snapshot);
    const QList<ScreenSnapshot::Line> before = std::exchange(m_screen, snapshot).lines;
    if (mayBeRedrawn)
        followTheRaisedOneDrawnElsewhere(foregroundGroup);
    QList<Entry> kept;
    QList<qint64> writtenAfter;
    for (Entry& entry : m_entries) {
        const ScreenSnapshot::Line* shown = lineAt(entry.line);
        if (!shown || !standsUnchanged(entry.text, shown->text)) {
            // Only a raised question is drawn again in place; a held one is kept only while its program
            // reads for it.
            const bool raised = entry.state == State::raised;
            if ((raised || entry.state == State::held) && !entry.continuation &&
                waitsUnseen(entry, before, raised && mayBeRedrawn, stillWaits))
                kept.append(std::move(entry));
            continue;
        }
        // Shown as asked again: drawn back at its place.
        entry.unseen = false;
        entry.erased = false;
        // Another program in front since, that wiped the screen, draws a screen of its own, even where it
        // looks like the one the program that asked left.
        const bool anotherProgram =
            foregroundGroup != 0 && entry.asker.group != 0 && entry.asker.group != foregroundGroup;
        if ((wipesCount || anotherProgram) && !isOpen(entry.state) && entry.erasures != snapshot.erasures)
            continue;
        entry.erasures = snapshot.erasures;
        if (shown->text != entry.text && isOpen(entry.state) && !entry.continuation)
            writtenAfter.append(entry.line);
        entry.text = shown->text;
        if (entry.state == State::raised && !entry.continuation)
            entry.block = blockFrom(entry.line);
        kept.append(std::move(entry));
    }
    m_entries = std::move(kept);
    passWhatTheProgramWentPast(writtenAfter, stillWaits);
}

QList<ScreenSnapshot::Line> QuestionHistory::blockFrom(qint64 line) const
{
    QList<ScreenSnapshot::Line> block;
    for (const ScreenSnapshot::Line& shown : m_screen.lines) {
        if (shown.number >= line)
            block.append(shown);
    }
    return block;
}

// Where the screen shows the block again, every line of it as it was, its line numbers shifted, other
// than at `besides`.
std::optional<qint64> QuestionHistory::placeOf(const QList<ScreenSnapshot::Line>& block, qint64 besides) const
{
    const qint64 top = block.first().number;
    for (const ScreenSnapshot::Line& candidate : m_screen.lines) {
        if (candidate.number == besides || candidate.text != block.first().text)
            continue;
        const qint64 shift = candidate.number - top;
        if (std::all_of(block.begin(), block.end(), [this, shift](const ScreenSnapshot::Line& line) {
                const ScreenSnapshot::Line* shown = lineAt(line.number + shift);
                return shown && shown->text == line.text;
            }))
            return candidate.number;
    }
    return std::nullopt;
}

// The raised question no longer stands at its place, and the program that asked it, still in front,
// shows it at another place with what was under it: it was drawn again there (a menu cleared and drawn
// again under new output, a box pushed down by lines above it). Nothing answered or typed since, or it
// would not be raised: the same question, now at its new place, and what stands above it there is
// history as it was above the old one.
void QuestionHistory::followTheRaisedOneDrawnElsewhere(qint32 foregroundGroup)
{
    const auto raised = std::find_if(m_entries.begin(), m_entries.end(), [](const Entry& entry) {
        return entry.state == State::raised && !entry.continuation;
    });
    if (raised == m_entries.end() || raised->block.isEmpty() || foregroundGroup == 0 ||
        raised->asker.group != foregroundGroup)
        return;
    if (const ScreenSnapshot::Line* shown = lineAt(raised->line); shown && standsUnchanged(raised->text, shown->text))
        return;
    const std::optional<qint64> place = placeOf(raised->block, raised->line);
    if (!place)
        return;
    Entry moved = std::move(*raised);
    const qint64 shift = *place - moved.line;
    const qint64 end = moved.block.last().number + shift;
    // What was remembered where it now stands was written over by it.
    m_entries.removeIf([&moved, place = *place, end](const Entry& entry) {
        return entry.line == moved.line || (entry.line >= place && entry.line <= end);
    });
    moved.line = *place;
    moved.bottom += shift;
    moved.text = lineAt(*place)->text;
    moved.block = blockFrom(*place);
    moved.unseen = false;
    moved.erased = false;
    moved.erasures = m_screen.erasures;
    m_entries.append(std::move(moved));
    passLinesAbove(*place);
}

// A raised or held question that no longer shows as asked. A program that reads whole lines, still blocked
// reading the terminal with nothing typed since it asked, waits on it wherever output moved it (the
// session judges that). Otherwise, erased with nothing else drawn since, it may be on its way back: a
// redraw that reached the screen in two writes.
bool QuestionHistory::waitsUnseen(Entry& entry, const QList<ScreenSnapshot::Line>& before, bool mayBeRedrawn,
                                  const StillWaits& stillWaits)
{
    if (stillWaits && stillWaits(WentOn{entry.line, entry.asker, false, true})) {
        entry.unseen = true;
        entry.erased = false;
        return true;
    }
    if (!entry.erased && (!mayBeRedrawn || entry.unseen))
        return false;
    const QList<ScreenSnapshot::Line>& drawn = entry.erased ? m_beforeErasure : before;
    const bool nothingElse = std::all_of(m_screen.lines.begin(), m_screen.lines.end(), [&drawn](const ScreenSnapshot::Line& line) {
        return std::find(drawn.begin(), drawn.end(), line) != drawn.end();
    });
    if (!nothingElse)
        return false;
    if (!entry.erased)
        m_beforeErasure = before;
    entry.erased = true;
    return true;
}

bool QuestionHistory::raisedIsErased() const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [](const Entry& entry) { return entry.state == State::raised && entry.erased; });
}

void QuestionHistory::forgetErased()
{
    m_entries.removeIf([](const Entry& entry) { return entry.state == State::raised && entry.erased; });
}

void QuestionHistory::withdrawAskedBy(const std::function<bool(const Asker&)>& left)
{
    const auto leftBehind = [&left](const Entry& entry) {
        return isOpen(entry.state) && !entry.continuation && left(entry.asker);
    };
    for (QList<Entry>* entries : {&m_entries, &m_otherScreensEntries}) {
        // Not shown as asked any more: nothing stands at its place to keep quiet.
        entries->removeIf([&leftBehind](const Entry& entry) { return leftBehind(entry) && (entry.unseen || entry.erased); });
        bool raisedLeft = false;
        for (Entry& entry : *entries) {
            if (!leftBehind(entry))
                continue;
            raisedLeft = raisedLeft || entry.state == State::raised;
            entry.state = State::withdrawn;
        }
        for (Entry& other : *entries) {
            if (raisedLeft && other.continuation && other.state == State::raised)
                other.state = State::passed;
        }
    }
}

// The program waits at its cursor: text after an open question on its line, or a line written below
// the place where it asked, may mean it has gone on without an answer (its read timed out and the
// shell's prompt came, it was killed, it went on to other output or a new prompt). Whether it still
// waits there is the session's to judge; without a judge it has gone on. A program that hides its
// cursor draws its screen in place (its options, a status line below a box): lines below its question
// say nothing.
void QuestionHistory::passWhatTheProgramWentPast(const QList<qint64>& writtenAfter, const StillWaits& stillWaits)
{
    const bool anyText = !m_screen.lines.isEmpty();
    const qint64 lowestText = anyText ? m_screen.lines.last().number : 0;
    for (Entry& entry : m_entries) {
        if (!isOpen(entry.state) || entry.continuation || entry.unseen || entry.erased)
            continue;
        const bool onItsLine = writtenAfter.contains(entry.line);
        const bool below = m_screen.cursorLine && anyText && lowestText > entry.bottom;
        if (!onItsLine && !below)
            continue;
        if (stillWaits && stillWaits(WentOn{entry.line, entry.asker, onItsLine})) {
            // What is below now is part of the question (its options, a job's lines): only lines
            // written after them count next time.
            if (anyText)
                entry.bottom = std::max(entry.bottom, lowestText);
            continue;
        }
        withdraw(entry);
    }
}

void QuestionHistory::withdraw(Entry& entry)
{
    const bool wasRaised = entry.state == State::raised;
    entry.state = State::withdrawn;
    for (Entry& other : m_entries) {
        if (wasRaised && other.continuation && other.state == State::raised)
            other.state = State::passed;
    }
}

void QuestionHistory::shellPromptAt(qint64 line, const QList<ScreenSnapshot::Line>& leftBelow)
{
    passLines(std::numeric_limits<qint64>::min(), line, State::withdrawn);
    // Lines written below the prompt since (the next command's output) are new.
    for (const ScreenSnapshot::Line& left : leftBelow) {
        const ScreenSnapshot::Line* shown = lineAt(left.number);
        if (left.number > line && shown && shown->text == left.text)
            passLines(left.number, left.number + 1, State::withdrawn);
    }
}

// A group that left the foreground comes back to it only when the shell brings it back (fg); the
// shell shows its prompt in between. The lowest question it left is where it waits.
std::optional<qsizetype> QuestionHistory::reopenable(const Asker& asker) const
{
    std::optional<qsizetype> lowest;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries.at(i);
        if (entry.state != State::withdrawn || entry.continuation || entry.asker.group != asker.group ||
            entry.asker.prompts >= asker.prompts)
            continue;
        if (!lowest || entry.line > m_entries.at(*lowest).line)
            lowest = i;
    }
    if (!lowest)
        return std::nullopt;
    // The program asked below it since (raised, held or answered there): it had gone past it. What
    // the user typed at the shell's prompt below it (the fg) says nothing.
    const qint64 line = m_entries.at(*lowest).line;
    const bool goneOn = std::any_of(m_entries.begin(), m_entries.end(), [line, &asker](const Entry& entry) {
        return entry.line > line && entry.asker.group == asker.group && entry.state != State::withdrawn;
    });
    return goneOn ? std::nullopt : lowest;
}

std::optional<QString> QuestionHistory::askedAt(qint64 line) const
{
    const Entry* entry = entryAt(line);
    if (!entry || !isOpen(entry->state) || entry->asked.isEmpty() || entry->text == entry->asked ||
        !entry->text.startsWith(entry->asked))
        return std::nullopt;
    return entry->asked;
}

bool QuestionHistory::mayBeWaitedOnAgain(const Asker& asker) const
{
    return reopenable(asker).has_value();
}

void QuestionHistory::reopen(const Asker& asker)
{
    const std::optional<qsizetype> found = reopenable(asker);
    if (!found)
        return;
    Entry& entry = m_entries[*found];
    entry.state = State::held;
    entry.asker = asker;
    entry.bottom = lowestOf(m_screen);
    // What the shell wrote below it while the program was away (its word on the stopped job, its
    // prompt, the job's command line echoed by fg) is neither the program going on nor a question.
    passLines(entry.line + 1, std::numeric_limits<qint64>::max(), State::passed);
}

// A resize rewraps the lines and numbers them anew. Each remembered line goes to the line that now
// shows its text (or the first piece of it, when it was cut, with the rows that carry the rest)
// nearest to where it stood relative to the bottom of the screen; a line whose text is gone is
// forgotten.
void QuestionHistory::reanchor(const ScreenSnapshot& before, const ScreenSnapshot& after)
{
    const qint64 oldBottom = bottomOf(before);
    const qint64 newBottom = bottomOf(after);
    // Nothing has been written below an open question by the resize itself.
    const qint64 lowest = lowestOf(after);
    QList<Entry> moved;
    const auto taken = [&moved](qint64 number) {
        return std::any_of(moved.begin(), moved.end(), [number](const Entry& entry) { return entry.line == number; });
    };
    for (const Entry& entry : std::as_const(m_entries)) {
        if (entry.continuation)
            continue;
        const qint64 fromBottom = entry.line - oldBottom;
        qsizetype best = -1;
        qint64 bestDistance = std::numeric_limits<qint64>::max();
        for (qsizetype i = 0; i < after.lines.size(); ++i) {
            const ScreenSnapshot::Line& line = after.lines.at(i);
            const bool whole = standsUnchanged(entry.text, line.text);
            const bool piece = line.text.size() >= fragmentMinimum && entry.text.startsWith(line.text);
            if ((!whole && !piece) || taken(line.number))
                continue;
            const qint64 distance = std::abs((line.number - newBottom) - fromBottom);
            if (distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        if (best < 0)
            continue;
        const ScreenSnapshot::Line& first = after.lines.at(best);
        moved.append(Entry{first.number, first.text, entry.state, false, lowest, entry.asker, after.erasures, entry.asked});
        QString rest = entry.text.mid(first.text.size()).trimmed();
        for (qsizetype i = best + 1; i < after.lines.size() && !rest.isEmpty(); ++i) {
            const ScreenSnapshot::Line& next = after.lines.at(i);
            if (next.number != after.lines.at(i - 1).number + 1 || !rest.startsWith(next.text))
                break;
            moved.append(Entry{next.number, next.text, entry.state, true, lowest, entry.asker, after.erasures, {}});
            rest = rest.mid(next.text.size()).trimmed();
        }
    }
    m_entries = moved;
}

QuestionHistory::Region QuestionHistory::region() const
{
    Region region;
    for (const ScreenSnapshot::Line& line : m_screen.lines) {
        if (m_screen.cursorLine && line.number > *m_screen.cursorLine)
            break;
        region.lines.append(line);
        region.settled.append(isSettled(line.number));
    }
    return region;
}

void QuestionHistory::raise(qint64 line, const Asker& asker)
{
    // One question is up at a time: the one it replaces was neither answered nor dismissed.
    m_entries.removeIf([](const Entry& entry) { return entry.state == State::raised; });
    // Held out of sight while its program read for it: raised as it was asked.
    if (Entry* held = entryAt(line); held && held->state == State::held && held->unseen) {
        held->state = State::raised;
        passLinesAbove(line);
        return;
    }
    const ScreenSnapshot::Line* shown = lineAt(line);
    if (!shown)
        return;
    m_entries.removeIf([line](const Entry& entry) { return entry.line == line; });
    m_entries.append(Entry{line, shown->text, State::raised, false, lowestOf(m_screen), asker, m_screen.erasures,
                           shown->text});
    m_entries.last().block = blockFrom(line);
    passLinesAbove(line);
}

void QuestionHistory::hold(qint64 line, const Asker& asker)
{
    // Held again and again while it waits: where the screen ended when it was first found counts.
    const ScreenSnapshot::Line* shown = lineAt(line);
    if (!shown || entryAt(line))
        return;
    m_entries.append(Entry{line, shown->text, State::held, false, lowestOf(m_screen), asker, m_screen.erasures, shown->text});
    m_entries.last().atTheCursor = m_screen.cursorLine == line && lowestOf(m_screen) == line;
}

// The program waits at the lowest of them; while that one still stands as found, the screen shows it.
std::optional<QuestionHistory::Held> QuestionHistory::heldAwayFromItsPlace() const
{
    const Entry* lowest = nullptr;
    for (const Entry& entry : m_entries) {
        if (entry.state == State::held && entry.atTheCursor && (!lowest || entry.line > lowest->line))
            lowest = &entry;
    }
    if (!lowest)
        return std::nullopt;
    const ScreenSnapshot::Line* shown = lineAt(lowest->line);
    if (!lowest->unseen && shown && shown->text == lowest->asked && lowestOf(m_screen) == lowest->line)
        return std::nullopt;
    return Held{lowest->line, lowest->asked};
}

void QuestionHistory::typedInto()
{
    for (Entry& entry : m_entries) {
        if (entry.state == State::held && !entry.continuation)
            entry.state = State::typed;
    }
}

std::optional<qint64> QuestionHistory::raisedLine() const
{
    for (const Entry& entry : m_entries) {
        if (entry.state == State::raised && !entry.continuation)
            return entry.line;
    }
    return std::nullopt;
}

void QuestionHistory::settle(qint64 line, State state, const std::optional<QString>& text,
                             std::optional<quint64> erasures)
{
    passLinesAbove(line);
    Entry* entry = entryAt(line);
    // The line was written anew (a clear that emptied the history numbers lines from the top again)
    // since the history last looked: what it remembered there is another line's.
    if (entry && text && !text->isEmpty() && !standsUnchanged(entry->text, *text)) {
        *entry = Entry{line, *text, state, false, 0, {}, erasures.value_or(m_screen.erasures), {}};
        return;
    }
    if (entry) {
        const bool wasRaised = entry->state == State::raised && !entry->continuation;
        entry->state = state;
        // Answered where it stands now, also when that is after a wipe the history has not seen yet.
        entry->erasures = erasures.value_or(entry->erasures);
        // The rows a resize wrapped the question onto end with it.
        for (Entry& other : m_entries) {
            if (wasRaised && other.continuation && other.state == State::raised)
                other.state = state;
        }
        return;
    }
    const ScreenSnapshot::Line* shown = lineAt(line);
    const QString remembered = text && !text->isEmpty() ? *text : shown ? shown->text : QString();
    if (remembered.isEmpty())
        return;
    m_entries.append(Entry{line, remembered, state, false, 0, {}, erasures.value_or(m_screen.erasures), {}});
}

// The program has gone past whatever stands above a line that was answered or raised: a question
// there that was never answered (one that a lower question replaced, a progress line the box below it
// won over) is history while it stands, not a question waiting.
void QuestionHistory::passLinesAbove(qint64 line)
{
    passLines(std::numeric_limits<qint64>::min(), line, State::passed);
    // Those above it out of sight too.
    for (Entry& entry : m_entries) {
        if (entry.unseen && entry.line < line && isOpen(entry.state))
            entry.state = State::passed;
    }
}

// The lines shown from first up to (not including) end are history; an open question among them ends
// as `open` says.
void QuestionHistory::passLines(qint64 first, qint64 end, State open)
{
    for (const ScreenSnapshot::Line& shown : std::as_const(m_screen.lines)) {
        if (shown.number < first)
            continue;
        if (shown.number >= end)
            break;
        Entry* entry = entryAt(shown.number);
        if (!entry)
            m_entries.append(Entry{shown.number, shown.text, State::passed, false, 0, {}, m_screen.erasures, {}});
        else if (isOpen(entry->state) && open == State::withdrawn && !entry->continuation)
            withdraw(*entry);
        else if (isOpen(entry->state))
            entry->state = State::passed;
    }
}

bool QuestionHistory::isSettled(qint64 line) const
{
    const Entry* entry = entryAt(line);
    return entry && (!isOpen(entry->state) || entry->continuation);
}

const QuestionHistory::Entry* QuestionHistory::entryAt(qint64 line) const
{
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [line](const Entry& entry) { return entry.line == line; });
    return found == m_entries.end() ? nullptr : &*found;
}

QuestionHistory::Entry* QuestionHistory::entryAt(qint64 line)
{
    return const_cast<Entry*>(std::as_const(*this).entryAt(line));
}

} // namespace velk
