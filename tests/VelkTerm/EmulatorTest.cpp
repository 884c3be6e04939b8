/*
 * Drives a terminal emulator through its public interface: a test feeds it escape sequences and
 * text, then compares the resulting cells, rows, cursor, history, signals or reply bytes with
 * expected values. Line numbers connect the two ways of looking at content, since a visible row is
 * first turned into a line number and that line is then read as cells or text. Emulators are built
 * inside the tests, so no terminal state passes from one test to another, but within a test the
 * feeds build on each other and their order matters. Tests that need varied input draw it from
 * generators with fixed seeds, so a failing run can be repeated exactly.
 */
#include <VelkTerm/Emulator.h>
#include <VelkTerm/TerminalLink.h>

#include <QRandomGenerator>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>

using namespace Qt::StringLiterals;
using velk::term::Cell;
using velk::term::Emulator;
using velk::term::LineNumber;
using velk::term::TerminalColor;
using velk::term::TerminalKey;
using velk::term::KeyModifier;

namespace {

// Goes from visible row to line number to cells, so the row is relative to the current display
// offset, not to the top of the screen. A column outside the line makes at() throw, which fails
// the test instead of reading past the vector.
Cell cellAt(const Emulator& emulator, int row, int column)
{
    std::vector<Cell> cells;
    emulator.lineCells(emulator.lineAtVisibleRow(row), cells);
    return cells.at(static_cast<size_t>(column));
}

// Collects what the emulator sends back while the action runs, joining several emissions into one
// array. The functor has no context object, so it runs directly inside the emit and the bytes are
// there once the action returns. It holds a reference to the local array, so it must be
// disconnected before the function returns.
QByteArray capturedOutput(Emulator& emulator, const std::function<void()>& action)
{
    QByteArray output;
    auto connection = QObject::connect(&emulator, &Emulator::outputReady, [&](const QByteArray& bytes) { output += bytes; });
    action();
    QObject::disconnect(connection);
    return output;
}

// The line break after each number leaves the cursor on an empty row below the last line, which
// the callers' row arithmetic counts on.
void feedLines(Emulator& emulator, int first, int count)
{
    for (int i = first; i < first + count; ++i)
        emulator.feed(QByteArray("line ").append(QByteArray::number(i)).append("\r\n"));
}

} // namespace

TEST(Emulator, CellsCarryColoursAttributesAndWidths)
{
    Emulator emulator(5, 20);
    // The literal is cut after the wide character because a hex escape takes all the hex digits
    // that follow: the "e" would otherwise become part of \xad.
    emulator.feed("\x1b[38;2;255;0;10mR\x1b[0m\x1b[38;5;196;48;5;21mI\x1b[0m\x1b[1;3;4;7mB\x1b[0m"
                  "\xe4\xb8\xad" // a wide CJK character
                  "e\xcc\x81");  // e + combining acute accent

    const Cell rgb = cellAt(emulator, 0, 0);
    EXPECT_EQ(rgb.characters[0], U'R');
    EXPECT_EQ(rgb.style.foreground, TerminalColor::fromRgb(255, 0, 10));
    EXPECT_TRUE(rgb.style.background.isDefault());

    const Cell indexed = cellAt(emulator, 0, 1);
    EXPECT_EQ(indexed.style.foreground, TerminalColor::fromIndex(196));
    EXPECT_EQ(indexed.style.background, TerminalColor::fromIndex(21));

    const Cell styled = cellAt(emulator, 0, 2);
    EXPECT_TRUE(styled.style.bold);
    EXPECT_TRUE(styled.style.italic);
    EXPECT_EQ(styled.style.underline, 1);
    EXPECT_TRUE(styled.style.reverse);

    const Cell wide = cellAt(emulator, 0, 3);
    EXPECT_EQ(wide.characters[0], U'\u4e2d');
    EXPECT_EQ(wide.width, 2);
    // The wide character owns columns 3 and 4. The second is a placeholder of width 0, so the
    // widths of a row still add up to its columns.
    EXPECT_EQ(cellAt(emulator, 0, 4).width, 0);

    const Cell combined = cellAt(emulator, 0, 5);
    EXPECT_EQ(combined.characters[0], U'e');
    EXPECT_EQ(combined.characters[1], U'\u0301');

    EXPECT_EQ(emulator.visibleRows().first(), u"RIB\u4e2de\u0301"_s);
    // Three letters, two columns for the wide character and one for the accented e make 6; the
    // combining accent adds nothing.
    EXPECT_EQ(emulator.cursorColumn(), 6);
}

TEST(Emulator, TitleAndFolderSurviveAnyChunking)
{
    // Plain text surrounds three control strings, the first ended by BEL and the other two by ESC
    // backslash. Should a parser lose its state between feeds, bytes of a title or folder would
    // leak into "beforemiddleafter".
    const QByteArray stream = "before\x1b]2;build \xe2\x9c\x93 done\x07middle\x1b]7;file://host/home/me/a%20b\x1b\\"
                              "\x1b]0;second\x1b\\after\r\n";
    // Whole, byte by byte, and in seeded random chunks.
    std::vector<std::vector<int>> splits{{static_cast<int>(stream.size())},
                                         std::vector<int>(static_cast<size_t>(stream.size()), 1)};
    QRandomGenerator random(20261214);
    for (int round = 0; round < 50; ++round) {
        std::vector<int> sizes;
        for (qsizetype left = stream.size(); left > 0;) {
            // Gives 1 to 12 bytes, cut down to what is left, so the sizes of a split add up to
            // exactly the stream and the slices below stay in range.
            const int size = std::min<int>(static_cast<int>(left), 1 + random.bounded(12));
            sizes.push_back(size);
            left -= size;
        }
        splits.push_back(sizes);
    }

    for (const auto& sizes : splits) {
        // A new emulator for each split keeps titles and folders of the previous one out of the
        // spies.
        Emulator emulator(5, 40);
        QSignalSpy titles(&emulator, &Emulator::titleChanged);
        QSignalSpy folders(&emulator, &Emulator::currentDirectoryReported);
        qsizetype offset = 0;
        for (int size : sizes) {
            emulator.feed(QByteArrayView(stream).sliced(offset, size));
            offset += size;
        }
        // Titles set in the same read are announced once, as the last of them.
        ASSERT_FALSE(titles.isEmpty());
        // How many titles arrive depends on the split, as both may fall in one read or in two.
        // Only their values and the final one can be checked.
        for (const QList<QVariant>& title : titles)
            EXPECT_TRUE(title.at(0).toString() == u"build \u2713 done"_s || title.at(0).toString() == u"second"_s);
        EXPECT_EQ(titles.last().at(0).toString(), u"second"_s);
        ASSERT_EQ(folders.size(), 1);
        // The folder is reported as it was sent: the %20 is still encoded.
        EXPECT_EQ(folders.at(0).at(0).toString(), u"file://host/home/me/a%20b"_s);
        EXPECT_EQ(emulator.visibleRows().first(), u"beforemiddleafter"_s);
    }
}

TEST(Emulator, LinesScrollIntoABoundedHistory)
{
    Emulator emulator(4, 20, 50);
    feedLines(emulator, 0, 100);
    // Rows hold lines 97..99 and the empty row the cursor is on.
    EXPECT_EQ(emulator.scrollbackCount(), 50);
    EXPECT_EQ(emulator.lineText(emulator.firstRetainedLine()), u"line 47"_s);
    EXPECT_EQ(emulator.lineText(emulator.firstScreenLine()), u"line 97"_s);
    // A line already dropped from the history reads as empty text and is not an error.
    EXPECT_EQ(emulator.lineText(emulator.firstRetainedLine() + (-1)), QString());

    emulator.setDisplayOffset(10);
    EXPECT_EQ(emulator.visibleRows(), (QStringList{u"line 87"_s, u"line 88"_s, u"line 89"_s, u"line 90"_s}));

    // New output keeps the scrolled-back text in place.
    feedLines(emulator, 100, 2);
    // The two new lines push two rows into the history, and the offset grows from 10 to 12 to stay
    // on the same text.
    EXPECT_EQ(emulator.displayOffset(), 12);
    EXPECT_EQ(emulator.visibleRows().first(), u"line 87"_s);

    // Offsets are clamped to the range from 0 to the history count, here 50.
    emulator.setDisplayOffset(1000);
    EXPECT_EQ(emulator.displayOffset(), 50);
    emulator.setDisplayOffset(-3);
    EXPECT_EQ(emulator.displayOffset(), 0);
}

TEST(Emulator, HistoryKeepsEveryCharacterOfTheWidestRowFullOfMarks)
{
    // 4000 four-byte characters with five four-byte combining marks each: more text than a kept
    // line counts, so marks give way and every character stays where it was.
    Emulator emulator(2, Emulator::maxColumns);
    const QByteArray marked = QByteArray("\xf0\x90\x80\x80") + QByteArray("\xf0\x9d\x85\xa7").repeated(5);
    emulator.feed(marked.repeated(Emulator::maxColumns));
    // The first break leaves the full row, the second scrolls it out and the third scrolls out the
    // empty row below it. That is why two lines are kept and the marked row is the oldest.
    emulator.feed("\r\n\r\n\r\n");
    ASSERT_EQ(emulator.scrollbackCount(), 2);
    std::vector<Cell> cells;
    emulator.lineCells(emulator.firstRetainedLine(), cells);
    ASSERT_EQ(cells.size(), static_cast<size_t>(Emulator::maxColumns));
    for (const Cell& cell : cells)
        ASSERT_EQ(cell.characters[0], U'\U00010000');
    // Marks may be dropped where the text gets too long, but the first cell must still have its
    // first one.
    EXPECT_EQ(cells.front().characters[1], U'\U0001D167');
    // Both characters lie outside the basic plane and take two UTF-16 units each, so left(4)
    // covers exactly one character and one mark.
    EXPECT_EQ(emulator.lineText(emulator.firstRetainedLine()).left(4), QString::fromUcs4(U"\U00010000\U0001D167", 2));
}

TEST(Emulator, HistoryKeepsStylesAndWideCharactersAndComesBackOnGrow)
{
    Emulator emulator(3, 10);
    emulator.feed("\x1b[31mred\x1b[0m \xf0\x9f\x98\x80\xe4\xb8\xad.\r\n");
    std::vector<Cell> before;
    // Taken while the row is still on screen, as the reference for the same row read from the
    // history later.
    emulator.lineCells(emulator.firstScreenLine(), before);
    // The cursor is on row 1 of 3, so the first break only moves it down and the next two scroll,
    // leaving two lines in the history.
    emulator.feed("\r\n\r\n\r\n");
    ASSERT_EQ(emulator.scrollbackCount(), 2);

    std::vector<Cell> after;
    emulator.lineCells(LineNumber{0}, after);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].characters, before[i].characters);
        EXPECT_EQ(after[i].width, before[i].width);
        EXPECT_EQ(after[i].style, before[i].style);
    }

    // Three more rows take back the two kept lines, which empties the history and puts the first
    // line at the top again.
    emulator.resize(6, 10);
    EXPECT_EQ(emulator.scrollbackCount(), 0);
    EXPECT_EQ(emulator.visibleRows().first(), u"red \U0001F600\u4e2d."_s);
    EXPECT_EQ(cellAt(emulator, 0, 0).style.foreground, TerminalColor::fromIndex(1));
}

// Rows that mix plain ASCII in several styles (changing at every offset), wide characters,
// combining marks, erased cells with a background and never written gaps, as cells on screen
// and again once scrolled into the history.
TEST(Emulator, HistoryKeepsEveryCellOfMixedRows)
{
    constexpr int rows = 6;
    constexpr int columns = 61;
    // Besides styles, the pieces hold a wide character, a combined one, an erase of three cells, a
    // cursor move that skips five cells, a line-drawing character and a space.
    const QByteArray pieces[] = {"\x1b[0m", "\x1b[1;32m", "\x1b[38;2;1;2;3m", "\x1b[44m", "\x1b[4:3m", "\x1b[7m",
                                 "\xe4\xb8\xad", "e\xcc\x81", "\x1b[3X", "\x1b[5C", "\xe2\x94\x80", " "};
    QRandomGenerator random(15);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        Emulator emulator(rows, columns);
        // Without autowrap each row's text stays in its row.
        QByteArray stream = "\x1b[?7l";
        for (int row = 0; row < rows; ++row) {
            stream += "\x1b[" + QByteArray::number(row + 1) + "H";
            for (int i = 0; i < 40; ++i) {
                if (random.bounded(3) == 0)
                    stream += pieces[random.bounded(static_cast<int>(std::size(pieces)))];
                const int letters = random.bounded(12);
                for (int letter = 0; letter < letters; ++letter)
                    stream += static_cast<char>('a' + random.bounded(26));
            }
        }
        emulator.feed(stream);
        // A snapshot of the screen before anything scrolls; the history is compared with it cell
        // by cell.
        std::vector<std::vector<Cell>> screen(rows);
        for (int row = 0; row < rows; ++row)
            emulator.lineCells(emulator.lineAtVisibleRow(row), screen[static_cast<size_t>(row)]);
        // From the last row, each line feed scrolls one row out, so as many feeds as rows move the
        // whole screen into the history. The style is reset first so that the last random style
        // does not carry over into this step.
        emulator.feed(QByteArray("\x1b[0m\x1b[" + QByteArray::number(rows) + "H" + QByteArray(rows, '\n')));
        ASSERT_EQ(emulator.scrollbackCount(), rows);
        for (int row = 0; row < rows; ++row) {
            SCOPED_TRACE(row);
            std::vector<Cell> kept;
            // The emulator is new in each round and its history was empty, so the first kept line
            // is screen row 0 and the others follow in order.
            emulator.lineCells(emulator.firstRetainedLine() + row, kept);
            for (int column = 0; column < columns; ++column) {
                SCOPED_TRACE(column);
                const Cell& before = screen[static_cast<size_t>(row)][static_cast<size_t>(column)];
                const Cell& after = kept[static_cast<size_t>(column)];
                // A cell never written and a space read the same once kept.
                const bool blank = before.characters[0] == 0 || (before.characters[0] == U' ' && before.characters[1] == 0);
                // The leniency covers the character alone: width and style of a blank cell must
                // still match, which catches a lost background on erased cells.
                if (blank)
                    EXPECT_TRUE(after.characters[0] == 0 || (after.characters[0] == U' ' && after.characters[1] == 0));
                else
                    EXPECT_EQ(after.characters, before.characters);
                EXPECT_EQ(after.width, before.width);
                EXPECT_EQ(after.style, before.style);
            }
        }
    }
}

// Far more colours than the style table keeps between clean-ups: every cell still on screen or
// in the history keeps its own.
TEST(Emulator, EveryCellKeepsItsColourWhileManyStylesComeAndGo)
{
    constexpr int rows = 10;
    constexpr int columns = 100;
    Emulator emulator(rows, columns);
    constexpr int written = 20000;
    // Red counts 0 to 255 and green counts the full turns of red, so the 20000 values are all
    // different and a mixed-up cell shows. Cell 300, for example, gets red 44 and green 1. The
    // blue value 7 is repeated in the sequence built below and must stay the same there.
    const auto colourOf = [](int i) { return TerminalColor::fromRgb(i % 256, (i / 256) % 256, 7); };
    QByteArray stream;
    for (int i = 0; i < written; ++i) {
        const TerminalColor colour = colourOf(i);
        stream += "\x1b[38;2;" + QByteArray::number(colour.red) + ';' + QByteArray::number(colour.green) + ";7mx";
        // Fed in pieces, as output arrives.
        if (stream.size() > 4000) {
            emulator.feed(stream);
            stream.clear();
        }
    }
    // Sends the rest that never reached the size limit; without it the newest cells would be
    // missing and the positions below would be off.
    emulator.feed(stream);
    // The last cell written sits at the end of the last row, the one before it to its left, and so on
    // up the screen and into the history.
    std::vector<Cell> cells;
    // 20000 cells fill exactly 200 rows of 100, and a full last row does not scroll until another
    // character comes, so the last cell sits in the bottom right corner.
    const LineNumber last = emulator.firstScreenLine() + (rows - 1);
    // Looks back over 30 rows, 10 on screen and 20 in the history. A step of 37 shares no factor
    // with 100, so the samples move through different columns.
    for (int back = 0; back < 30 * columns; back += 37) {
        SCOPED_TRACE(back);
        // The minus applies before the division, which rounds towards zero. With back = 137 this
        // gives one line up and column 62, the place of cell 19862.
        const LineNumber line = last + (-back / columns);
        emulator.lineCells(line, cells);
        EXPECT_EQ(cells.at(static_cast<size_t>(columns - 1 - back % columns)).style.foreground,
                  colourOf(written - 1 - back));
    }
}

TEST(Emulator, AlternateScreenKeepsNoHistoryAndRestoresThePrimary)
{
    Emulator emulator(3, 10);
    emulator.feed("shell$ ");
    emulator.feed("\x1b[?1049h");
    EXPECT_TRUE(emulator.isAlternateScreen());
    for (int i = 0; i < 10; ++i)
        emulator.feed("full\r\n");
    // Ten lines on three rows scroll many times, yet nothing is kept while the alternate screen is
    // active.
    EXPECT_EQ(emulator.scrollbackCount(), 0);
    // With no history the offset is clamped to 0.
    emulator.setDisplayOffset(2);
    EXPECT_EQ(emulator.displayOffset(), 0);
    emulator.feed("\x1b[?1049l");
    EXPECT_FALSE(emulator.isAlternateScreen());
    // The row was fed with a space at its end, which visibleRows() leaves out.
    EXPECT_EQ(emulator.visibleRows().first(), u"shell$"_s);
}

TEST(Emulator, AnswersQueriesAndEncodesKeysForTheProgramsModes)
{
    Emulator emulator(5, 20);
    EXPECT_TRUE(capturedOutput(emulator, [&] { emulator.feed("\x1b[c"); }).startsWith("\x1b[?"));
    // Positions in the request and the reply both count from 1.
    EXPECT_EQ(capturedOutput(emulator, [&] { emulator.feed("\x1b[3;4H\x1b[6n"); }), "\x1b[3;4R");

    struct Case {
        const char* name;
        std::function<void()> action;
        QByteArray expected;
    };
    // The cases share one emulator and run in this order, so modes carry over: application cursor
    // and keypad stay on until "reset" clears them, which is why keypad enter then sends a plain
    // carriage return. Bracketed paste comes last because it stays on. There the pasted ESC is
    // dropped and its "[201~" remains as ordinary text, so only the final marker ends the paste,
    // and the CR LF pair becomes one CR.
    const Case cases[] = {
        {"arrow", [&] { emulator.sendKey(TerminalKey::up); }, "\x1b[A"},
        {"ctrl+c", [&] { emulator.sendText(u"c", KeyModifier::control); }, "\x03"},
        {"alt+x", [&] { emulator.sendText(u"x", KeyModifier::alt); }, "\x1bx"},
        {"enter", [&] { emulator.sendKey(TerminalKey::enter); }, "\r"},
        {"utf-8 text", [&] { emulator.sendText(u"\u00e9\u4e2d"); }, "\xc3\xa9\xe4\xb8\xad"},
        {"shift+tab", [&] { emulator.sendKey(TerminalKey::tab, KeyModifier::shift); }, "\x1b[Z"},
        {"application cursor", [&] { emulator.feed("\x1b[?1h"); emulator.sendKey(TerminalKey::up); }, "\x1bOA"},
        {"application keypad", [&] { emulator.feed("\x1b="); emulator.sendKey(TerminalKey::keypadEnter); }, "\x1bOM"},
        {"reset", [&] { emulator.feed("\x1b" "c"); emulator.sendKey(TerminalKey::keypadEnter); }, "\r"},
        {"ctrl+/", [&] { emulator.sendText(u"/", KeyModifier::control); }, "\x1f"},
        {"plain paste", [&] { emulator.paste(u"a\nb"); }, "a\rb"},
        {"bracketed paste drops ESC",
         [&] { emulator.feed("\x1b[?2004h"); emulator.paste(u"x\x1b[201~\r\ny"); },
         "\x1b[200~x[201~\ry\x1b[201~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The action may both feed a mode and send a key; whatever the emulator emits during
        // either counts as output.
        EXPECT_EQ(capturedOutput(emulator, c.action), c.expected);
    }
}

TEST(Emulator, ReportsDamageOncePerChange)
{
    Emulator emulator(5, 20);
    // Throws away the damage of a new emulator. Taking damage also clears it, so the second call
    // has to come back empty.
    emulator.takeDamage();
    EXPECT_TRUE(emulator.takeDamage().isEmpty());
    // The sequence counts from 1, so the x lands on row 2, column 4 when counted from 0.
    emulator.feed("\x1b[3;5Hx");
    const auto damage = emulator.takeDamage();
    EXPECT_FALSE(damage.full);
    EXPECT_TRUE(damage.rows[2].isDirty());
    // The damaged range may be wider than the changed cell but has to include it, so the bounds
    // are checked as limits.
    EXPECT_LE(damage.rows[2].firstColumn, 4);
    EXPECT_GE(damage.rows[2].lastColumn, 4);
    EXPECT_FALSE(damage.rows[1].isDirty());
    EXPECT_TRUE(emulator.takeDamage().isEmpty());

    QSignalSpy bell(&emulator, &Emulator::bell);
    emulator.feed("\x07");
    EXPECT_EQ(bell.size(), 1);
}

TEST(TerminalLink, FindsTheAddressUnderACellWithoutTheSentencesPunctuation)
{
    using velk::term::TerminalLink;
    Emulator emulator(3, 120);
    // The first address starts at column 5 and is 29 characters long, so it ends before column 34.
    // Its own "(b)" belongs to it, while the closing parenthesis of the sentence does not.
    emulator.feed("see (https://example.com/a_(b)?q=1). \xe4\xb8\xad https://x.org/path, and http://h:8080/\r\n");
    const LineNumber line = emulator.firstScreenLine();
    // The end column is exclusive: the cell at that column is no longer part of the link.
    struct Case {
        int column;
        const char* url; // nullptr: no link there
        int first;
        int end;
    };
    // The wide character fills columns 37 and 38 but is one character of text, so the second
    // address starts at column 40 and at text offset 39. Using one for the other would shift the
    // link by a cell.
    const Case cases[] = {
        {0, nullptr, 0, 0},
        {5, "https://example.com/a_(b)?q=1", 5, 34},
        {33, "https://example.com/a_(b)?q=1", 5, 34},
        {34, nullptr, 0, 0},
        // After the wide character, columns and text offsets part ways.
        {40, "https://x.org/path", 40, 58},
        {58, nullptr, 0, 0},
        {64, "http://h:8080/", 64, 78},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const auto link = TerminalLink::at(emulator, {line, c.column});
        if (!c.url) {
            EXPECT_FALSE(link.has_value());
            continue;
        }
        ASSERT_TRUE(link.has_value());
        EXPECT_EQ(link->url, QUrl(QString::fromLatin1(c.url)));
        EXPECT_EQ(link->firstColumn, c.first);
        EXPECT_EQ(link->endColumn, c.end);
    }
}

TEST(Emulator, RepeatIsTheCharacterBeforeItOrNothing)
{
    struct Case {
        const char* name;
        QList<QByteArray> chunks;
        QString row;
    };
    // The repeat adds to the character already printed, so "b" with a count of 3 gives four of
    // them. Any control sequence in between, even one that only sets a style, leaves nothing to
    // repeat. The last count does not fit in 32 bits and must neither overflow nor keep the loop
    // running for that long.
    const Case cases[] = {
        {"ascii", {"ab\x1b[3b."}, u"abbbb."_s},
        {"default count", {"x\x1b[b"}, u"xx"_s},
        {"nothing before it", {"\x1b[5b", "ok"}, u"ok"_s},
        {"after a control sequence", {"a\x1b[1m\x1b[2b"}, u"a"_s},
        {"split from its character", {"-", "\x1b[", "3b"}, u"----"_s},
        {"utf-8 character", {"\xe2\x94\x80\x1b[2b"}, u"\u2500\u2500\u2500"_s},
        {"count bounded by the screen", {"z\x1b[99999999999b"}, QString(20, u'z')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Emulator emulator(3, 20);
        // Chunks go in as separate feeds, so both the last character and a half-read sequence have
        // to survive from one call to the next.
        for (const QByteArray& chunk : c.chunks)
            emulator.feed(chunk);
        EXPECT_EQ(emulator.visibleRows().first(), c.row);
    }
}

// A repeated wide character lands as the same character printed that many times would: whole
// characters only, the next row when one does not fit, nothing past the margin without autowrap.
TEST(Emulator, ARepeatedWideCharacterIsThatCharacterPrintedAgain)
{
    struct Case {
        const char* name;
        QByteArray before;
        int columns;
        int count;
    };
    // The widths are picked for their remainders: with "a" in 10 columns, four wide characters end
    // at column 8 and the fifth finds one column free, so it must move to the next row whole. In
    // insert mode the digits already there are pushed to the right instead of overwritten.
    const Case cases[] = {
        {"from the start of a row", "", 10, 4},
        {"one column left over", "a", 10, 7},
        {"across several rows", "abc", 9, 11},
        {"more than the screen holds", "", 10, 500},
        {"without autowrap", "\x1b[?7la", 10, 9},
        {"in insert mode", "0123456789\r\x1b[4h", 12, 3},
        {"over wide characters", "\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\r x", 10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray wide = "\xf0\x9f\x98\x80"; // a wide emoji
        Emulator repeated(4, c.columns, 100);
        repeated.feed(QByteArray(c.before + wide + "\x1b[" + QByteArray::number(c.count) + "b"));
        Emulator printed(4, c.columns, 100);
        QByteArray text = c.before;
        // Runs one time more than the count, because the repeated variant prints the character
        // once before the sequence.
        for (int i = 0; i <= c.count; ++i)
            text += wide;
        printed.feed(text);
        EXPECT_EQ(repeated.visibleRows(), printed.visibleRows());
        EXPECT_EQ(repeated.cursorRow(), printed.cursorRow());
        EXPECT_EQ(repeated.cursorColumn(), printed.cursorColumn());
        EXPECT_EQ(repeated.scrollbackCount(), printed.scrollbackCount());
        // One more character shows where printing goes on, including a wrap still waiting at the
        // margin, which the cursor position alone may not reveal.
        repeated.feed("!");
        printed.feed("!");
        EXPECT_EQ(repeated.visibleRows(), printed.visibleRows());
        // Widening both screens compares what a resize makes of the rows, which can depend on more
        // than their visible text.
        repeated.resize(4, c.columns + 5);
        printed.resize(4, c.columns + 5);
        EXPECT_EQ(repeated.visibleRows(), printed.visibleRows());
    }
}

TEST(Emulator, ShrinkingKeepsSavedCursorAndScrollRegionInside)
{
    // Each of these wrote outside libvterm's buffers or never returned before.
    Emulator saved(56, 86);
    // Saves the cursor on row 49, counted from 0, which no longer exists once the screen has 27
    // rows. Restoring it and printing must stay inside. The literal is split because "7" would be
    // read as part of the hex escape.
    saved.feed("\x1b[50;40H\x1b" "7");
    saved.resize(27, 168);
    saved.feed("\x1b" "8x");
    EXPECT_LT(saved.cursorRow(), saved.rows());

    Emulator alternate(40, 80);
    // Entering the alternate screen saves the primary cursor on row 34. The resize to 10 rows
    // happens while that position is stored away, so it has to be corrected there too.
    alternate.feed("\x1b[35;10H\x1b[?1049h");
    alternate.resize(10, 80);
    alternate.feed("\x1b[?1049lx");
    EXPECT_LT(alternate.cursorRow(), alternate.rows());

    Emulator region(24, 80);
    // Starts the scroll region at the eighth row; with a single row left, that top margin lies
    // below the screen when the line feeds arrive.
    region.feed("\x1b[8r");
    region.resize(1, 41);
    region.feed("\n\n");
    EXPECT_EQ(region.rows(), 1);

    // Asks for one column, in which a wide character can never fit. The emulator uses at least
    // two, so columns() may differ from the width requested.
    Emulator narrow(5, 1);
    narrow.feed("2\xe3\x80\xac\xe4\x98\xb8");
    EXPECT_GE(narrow.columns(), 2);
}

TEST(Emulator, ArbitraryBytesAndResizesNeverBreakTheScreen)
{
    // Escape-heavy noise: random bytes with many ESC, CSI, OSC and UTF-8 lead bytes, fed in random
    // chunks while the screen is resized and scrolled back now and then.
    for (quint32 seed : {7726u, 5u, 14u, 51u, 52u}) {
    SCOPED_TRACE(seed);
    QRandomGenerator random(seed);
    const QByteArray alphabet("\x1b[];?0123456789mHJKlhrABCDP\x07\x18\\\r\n abc\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\xff");
    Emulator emulator(24, 80, 200);
    for (int round = 0; round < 400; ++round) {
        QByteArray chunk(1 + random.bounded(4096), Qt::Uninitialized);
        // One byte in four is fully random and the rest come from the alphabet, so sequences often
        // get well under way before they are broken. The loop fills the whole array, which starts
        // uninitialized.
        for (char& byte : chunk)
            byte = random.bounded(4) == 0 ? static_cast<char>(random.bounded(256)) : alphabet[random.bounded(alphabet.size())];
        emulator.feed(chunk);
        // Sizes go down to 1 by 1. Round 0 resizes as well, so the starting size only lasts for
        // the first chunk.
        if (round % 37 == 0)
            emulator.resize(1 + random.bounded(60), 1 + random.bounded(220));
        // Offsets reach 299 with a history of at most 200, so clamping is exercised too.
        if (round % 11 == 0)
            emulator.setDisplayOffset(random.bounded(300));
        ASSERT_EQ(emulator.visibleRows().size(), emulator.rows());
        ASSERT_LE(emulator.scrollbackCount(), 200);
        ASSERT_GE(emulator.cursorRow(), 0) << round;
        ASSERT_LT(emulator.cursorRow(), emulator.rows()) << round;
        std::vector<Cell> cells;
        emulator.lineCells(emulator.lineAtVisibleRow(emulator.rows() - 1), cells);
        // Depending on the offset, this row may come from the history and have been stored at
        // another width; it must still have as many cells as the screen has columns now. The
        // comparison uses columns() because a requested width of 1 is not kept.
        ASSERT_EQ(static_cast<int>(cells.size()), emulator.columns());
    }
    }
}

// Programs count the columns of what they print with wcwidth, one character at a time, emoji
// sequences included: the cursor must end up where they expect it.
TEST(Emulator, EmojiSequencesTakeTheColumnsWcwidthGivesTheirCharacters)
{
    // wcwidth follows the process locale and gives -1 for characters the locale cannot represent,
    // so without a UTF-8 one the sums below would be meaningless.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const QString sequences[] = {
        u"\U0001F44D\U0001F3FD"_s,                          // skin tone
        u"\U0001F1E9\U0001F1EA"_s,                          // flag
        u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s,    // family joined by ZWJ
        u"\u2764\uFE0F"_s,                                  // text symbol asking for the emoji form
        u"\U0001F469\U0001F3FD\u200D\U0001F4BB"_s,          // skin tone and ZWJ together
    };
    for (const QString& sequence : sequences) {
        SCOPED_TRACE(sequence.toStdString());
        int columns = 0;
        // Goes by code point, since a UTF-16 surrogate half has no width of its own. The family
        // has three emoji of two columns and two joiners of none, so 6; with "a" and "b" the
        // cursor belongs at column 8.
        for (char32_t c : sequence.toUcs4())
            columns += ::wcwidth(static_cast<wchar_t>(c));
        Emulator emulator(2, 20);
        emulator.feed(QByteArray("a" + sequence.toUtf8() + "b"));
        EXPECT_EQ(emulator.cursorColumn(), columns + 2);
        EXPECT_EQ(emulator.lineText(emulator.firstScreenLine()), u"a"_s + sequence + u"b"_s);
    }
}

// Format characters take no column, as in xterm and wcwidth, so the cursor of a program that counts
// columns with wcwidth stays where it expects; a soft hyphen and the signs written before a number
// keep theirs.
TEST(Emulator, FormatCharactersTakeTheColumnsWcwidthGivesThem)
{
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    // The expected column is written out, so the C library and the emulator are both held to the
    // same number. A character without width leaves 2 for "A" and "B"; the flag adds 2 for its
    // base and nothing for its tags, giving 4.
    const struct {
        const char* what;
        QString text;
        int columnAfter; // of the cursor, from 0, after "A", the text and "B"
    } cases[] = {
        {"left-to-right mark", u"\u200E"_s, 2},
        {"right-to-left mark", u"\u200F"_s, 2},
        {"arabic letter mark", u"\u061C"_s, 2},
        {"embedding and its pop", u"\u202B\u202C"_s, 2},
        {"override", u"\u202E"_s, 2},
        {"isolates", u"\u2066\u2067\u2068\u2069"_s, 2},
        {"interlinear annotation", u"\uFFF9\uFFFA\uFFFB"_s, 2},
        {"language tag", u"\U000E0001\U000E0065\U000E006E"_s, 2},
        {"Scotland flag", u"\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"_s, 4},
        {"zero-width joiner", u"\u200D"_s, 2},
        {"soft hyphen", u"\u00AD"_s, 3},
        {"arabic number sign", u"\u0600"_s, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int wcwidthColumns = 2;
        for (char32_t character : c.text.toUcs4())
            wcwidthColumns += ::wcwidth(static_cast<wchar_t>(character));
        // Checks the table against wcwidth first, so a C library with other widths shows up here
        // and not only as an emulator failure.
        EXPECT_EQ(wcwidthColumns, c.columnAfter);
        Emulator emulator(2, 20);
        emulator.feed(QByteArray("A" + c.text.toUtf8() + "B"));
        EXPECT_EQ(emulator.cursorColumn(), c.columnAfter);
        const QString line = emulator.lineText(emulator.firstScreenLine());
        // left(1) is one UTF-16 unit, which for the tag characters is just the first half of a
        // pair. This checks that the text starts right after "A" and that "B" ends the line, not
        // that everything in between was kept.
        EXPECT_TRUE(line.startsWith(u"A"_s + c.text.left(1)) && line.endsWith(u'B')) << line.toStdString();
    }
}
