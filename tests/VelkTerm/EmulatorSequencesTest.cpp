/*
 * Feeds escape sequences to small Emulators and compares what can be read back: visible text and
 * cursor, lines scrolled off, cell styles, replies, titles, modes and links. Many tests are tables
 * of inputs and expected results with a fresh Emulator for each row, and the helpers below turn
 * the emulator's state into values to compare. Where steps build on each other, as with the title
 * stack and the modes, one Emulator goes through them in order. Two tests go further: one holds
 * the screen while another thread feeds it, and one compares the same stream cut in many ways.
 */
#include <VelkTerm/Emulator.h>
#include <VelkTerm/TerminalLink.h>

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;
using velk::term::Cell;
using velk::term::CellStyle;
using velk::term::Emulator;
using velk::term::MouseEncoding;
using velk::term::MouseModes;
using velk::term::MouseTracking;
using velk::term::TerminalColor;

namespace {

// The screen as one string: rows joined with '|', trailing blanks trimmed, then the cursor.
std::string screenOf(const Emulator& emulator)
{
    // Each row is followed by '|', the last one too, so an empty screen of three rows reads "|||
    // @0,0". Rows and columns count from 0 here, while the sequences count from 1.
    std::string text;
    for (const QString& row : emulator.visibleRows())
        text += row.toStdString() + '|';
    // A pending wrap does not show in this string: after ten characters in ten columns the cursor
    // reads as column 9 either way. Cases about the wrap therefore print one more character and
    // look where it lands.
    return text + " @" + std::to_string(emulator.cursorRow()) + ',' + std::to_string(emulator.cursorColumn());
}

// Returns what the emulator sends back while it reads the input. The answers are emitted during
// feed(), so they are complete once it returns.
QByteArray replyTo(Emulator& emulator, QByteArrayView input)
{
    QByteArray output;
    auto connection = QObject::connect(&emulator, &Emulator::outputReady, [&](const QByteArray& bytes) { output += bytes; });
    emulator.feed(input);
    // The lambda refers to the local output, so the connection must end before this function
    // returns; the emulator lives on and may emit again.
    QObject::disconnect(connection);
    return output;
}

// The lines scrolled off above the screen, oldest first, joined with '|'; a run of equal lines is
// written once with its count ("line*16").
std::string savedLinesOf(const Emulator& emulator)
{
    std::vector<std::pair<std::string, int>> runs;
    // Counts from the oldest kept line down to 1, the line just above the screen.
    for (int back = emulator.scrollbackCount(); back > 0; --back) {
        const std::string line = emulator.lineText(emulator.firstScreenLine() + -back).toStdString();
        if (!runs.empty() && runs.back().first == line)
            ++runs.back().second;
        else
            runs.emplace_back(line, 1);
    }
    std::string text;
    for (const auto& [line, count] : runs)
        text += (text.empty() ? "" : "|") + line + (count > 1 ? '*' + std::to_string(count) : "");
    return text;
}

// The row is one of the visible rows, counted from 0. A column past the line's cells makes at()
// throw, so a wrong index fails the test instead of reading outside the vector.
Cell cellAt(const Emulator& emulator, int row, int column)
{
    std::vector<Cell> cells;
    emulator.lineCells(emulator.lineAtVisibleRow(row), cells);
    return cells.at(static_cast<size_t>(column));
}

} // namespace

TEST(EmulatorSequences, EditTheScreenLikeXterm)
{
    struct Case {
        const char* name;
        QByteArray input;
        std::string screen; // 3 rows of 10 columns
    };
    // Two rows traced. Addressing: x goes to row 1, column 2; the cursor moves up and y lands in
    // column 3; two columns further on z lands in column 6; CSI 3G returns to column 2 for w,
    // which leaves the cursor in column 3. Tab stops: b is printed at the default stop in column
    // 8, ESC H sets a stop in column 3 where c lands, and once CSI 3g has cleared all stops a tab
    // runs to the last column, where d goes.
    const Case cases[] = {
        {"addressing", "\x1b[2;3Hx\x1b[Ay\x1b[2Cz\x1b[3Gw", "  wy  z|  x|| @0,3"},
        {"deferred wrap", "0123456789", "0123456789||| @0,9"},
        {"wrap on the next character", "0123456789X", "0123456789|X|| @1,1"},
        {"carriage return cancels the wrap", "0123456789\r\n", "0123456789||| @1,0"},
        {"a tab at the last column keeps the wrap pending", "0123456789\tX", "0123456789|X|| @1,1"},
        {"no autowrap", "\x1b[?7l0123456789XY", "012345678Y||| @0,9"},
        {"autowrap turned off with a wrap pending", "0123456789\x1b[?7lXY", "012345678Y||| @0,9"},
        {"autowrap turned off and on keeps the wrap pending", "0123456789\x1b[?7l\x1b[?7hX", "0123456789|X|| @1,1"},
        {"the last column without autowrap wraps once it is back", "\x1b[?7l0123456789\x1b[?7hX",
         "0123456789|X|| @1,1"},
        {"a combining mark in the last column without autowrap", "\x1b[?7l012345678e\xcc\x81",
         "012345678e\xcc\x81||| @0,9"},
        {"erase below", "aaa\r\nbbb\r\nccc\x1b[2;2H\x1b[J", "aaa|b|| @1,1"},
        {"erase above", "aaa\r\nbbb\r\nccc\x1b[2;2H\x1b[1J", "|  b|ccc| @1,1"},
        {"erase line parts", "abcdef\x1b[1;3H\x1b[K\r\nabcdef\x1b[2;3H\x1b[1K", "ab|   def|| @1,2"},
        {"insert characters", "abcdef\x1b[1;2H\x1b[2@", "a  bcdef||| @0,1"},
        {"insert pushes past the margin", "0123456789\x1b[1;1H\x1b[3@", "   0123456||| @0,0"},
        {"delete characters", "abcdef\x1b[1;2H\x1b[2P", "adef||| @0,1"},
        {"erase characters", "abcdef\x1b[1;2H\x1b[2X", "a  def||| @0,1"},
        {"insert line", "aaa\r\nbbb\r\nccc\x1b[2;2H\x1b[L", "aaa||bbb| @1,0"},
        {"delete line", "aaa\r\nbbb\r\nccc\x1b[1;2H\x1b[M", "bbb|ccc|| @0,0"},
        {"scroll region (a line feed keeps the column)", "\x1b[2;3r\x1b[3;1Ha\nb\nc", "| b|  c| @2,3"},
        {"scroll up", "aaa\r\nbbb\r\nccc\x1b[S", "bbb|ccc|| @2,3"},
        {"reverse index at the top", "aaa\x1bMb", "   b|aaa|| @0,4"},
        {"origin mode", "\x1b[2;3r\x1b[?6h\x1b[1;1Hx\x1b[9;1Hy", "|x|y| @2,1"},
        {"insert mode", "abc\x1b[1;1H\x1b[4hXY\x1b[4lZ", "XYZbc||| @0,3"},
        {"a wide character inserted makes room for both halves", "abcd\r\x1b[4h\xe4\xb8\xad", "\u4e2dabcd||| @0,2"},
        {"repeat in insert mode inserts", "abcdef\r\x1b[4hX\x1b[2b", "XXXabcdef||| @0,3"},
        {"tab stops", "a\tb\x1b[1;4H\x1bH\r\tc\x1b[3g\r\td", "a  c    bd||| @0,9"},
        {"back tab", "\x1b[1;10H\x1b[Zx", "        x||| @0,9"},
        {"line drawing", "\x1b(0lqk\x1b(B q", "\u250c\u2500\u2510 q||| @0,5"},
        {"shift out to G1", "\x1b)0\x0eq\x0fq", "\u2500q||| @0,2"},
        {"cursor save keeps the character set", "\x1b(0\x1b" "7\x1b(B\x1b[1;5Hq\x1b" "8q", "\u2500   q||| @0,1"},
        {"save and restore with CSI s/u", "\x1b[2;4H\x1b[s\x1b[H\x1b[ux", "|   x|| @1,4"},
        {"repeat", "-\x1b[4b", "-----||| @0,5"},
        {"screen alignment", "\x1b#8", "EEEEEEEEEE|EEEEEEEEEE|EEEEEEEEEE| @0,0"},
        {"full reset", "abc\x1b[?1049h\x1b" "c", "||| @0,0"},
        {"C1 controls in UTF-8 form neither act nor show", "a\xc2\x85" "b\xc2\x90" "c\xc2\x9b" "2Jd", "abc2Jd||| @0,6"},
        {"a device control string in 7-bit form is swallowed", "a\x1bPq#0;x\x1b\\b", "ab||| @0,2"},
        {"wide character at the margin moves down", "123456789\xe4\xb8\xad", "123456789|\u4e2d|| @1,2"},
        {"the last column a wide character leaves keeps its text", "\x1b[1;10HZ\r123456789\xe4\xb8\xad",
         "123456789Z|\u4e2d|| @1,2"},
        {"combining mark on a wide character", "\xe4\xb8\xad\xcc\x81x", "\u4e2d\u0301x||| @0,3"},
        {"overwriting half of a wide character", "\xe4\xb8\xad\x1b[1;2Hx", " x||| @0,2"},
        {"inserting before a wide character moves it whole", "\xe4\xb8\xad\x1b[1;1H\x1b[@", " \u4e2d||| @0,0"},
        {"deleting before a wide character moves it whole", "x\xe4\xb8\xad\x1b[1;1H\x1b[P", "\u4e2d||| @0,0"},
        {"inserting inside a wide character blanks it", "x\xe4\xb8\xad\x1b[1;3H\x1b[@", "x||| @0,2"},
        {"deleting from the second half blanks the first", "x\xe4\xb8\xad\x1b[1;3H\x1b[P", "x||| @0,2"},
        {"deleting the first half drops the second", "x\xe4\xb8\xadyz\x1b[1;2H\x1b[P", "x yz||| @0,1"},
        {"a wide character pushed half past the margin goes", "12345678\xe4\xb8\xad\x1b[1;1H\x1b[@",
         " 12345678||| @0,0"},
        {"selective erase to the end of the line spares protected characters",
         "ab\x1b[1\"qcd\x1b[2\"qef\x1b[1;1H\x1b[?K", "  cd||| @0,0"},
        {"selective erase to the start of the line", "ab\x1b[1\"qcd\x1b[0\"qef\x1b[?1K", "  cd||| @0,6"},
        {"selective erase of the line", "ab\x1b[1\"qcd\x1b[\"qef\x1b[?2K", "  cd||| @0,6"},
        {"selective erase below", "\x1b[1\"qA\x1b[\"qB\r\nCD\x1b[1\"qE\x1b[2;2H\x1b[?J", "AB|C E|| @1,1"},
        {"selective erase above", "\x1b[1\"qA\x1b[\"qB\r\nCD\x1b[1\"qE\x1b[2;2H\x1b[?1J", "A|  E|| @1,1"},
        {"selective erase of the display", "\x1b[1\"qA\x1b[\"qB\r\nCD\x1b[1\"qE\x1b[?2J", "A|  E|| @1,3"},
        {"plain erases ignore the protection", "\x1b[1\"qAB\r\nCD\r\x1b[K\x1b[H\x1b[J", "||| @0,0"},
        {"a reset of the renditions keeps the protection", "\x1b[1\"q\x1b[0;1mAB\r\x1b[?K", "AB||| @0,0"},
        {"a soft reset ends it", "\x1b[1\"q\x1b[!pAB\r\x1b[?K", "||| @0,0"},
        {"a saved cursor keeps it", "\x1b[1\"q\x1b" "7\x1b[0\"q\x1b" "8AB\r\x1b[?K", "AB||| @0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new emulator for each case, since modes, margins and character sets left by one input
        // would change the next.
        Emulator emulator(3, 10);
        emulator.feed(c.input);
        EXPECT_EQ(screenOf(emulator), c.screen);
    }
}

// A repeat (REP) of more characters than the screen holds leaves the screen, the cursor and the
// lines above it as xterm does, however the rows it fills go: scrolled into the scroll-back
// (however many it keeps), scrolled out of a region, or written over in a row below the region.
// The expected screens are xterm's, as fixtures/show-in-xterm shows them.
TEST(EmulatorSequences, ALongRepeatEndsAsInXterm)
{
    struct Case {
        const char* name;
        int rows;
        int columns;
        // How many lines the scroll-back keeps at most; the cases go below, up to and past it.
        int scrollback;
        QByteArray input;
        std::string screen;
        std::string saved;
        // Counts the lines that ever left the top of the screen, including those the scroll-back
        // has since dropped, so it can be larger than the number of saved lines.
        qint64 scrolledOff;
    };
    const std::string x9 = "xxxxxxxxx";
    const std::string x10 = "xxxxxxxxxx";
    // Eight columns of text: in a row of nine the last column stays empty, because half a wide
    // character can't go there.
    const std::string wide4 = "\u4e2d\u4e2d\u4e2d\u4e2d";
    // Nine finished lines, so the repeat that follows starts on the tenth.
    const char* nine = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n";
    // The first case prints 1 + 203 x and a Z: 20 full rows and a row of "xxxxZ", 21 rows in all,
    // of which 16 leave a screen of 5. With nine lines before it, a repeat of 300 fills 30 rows
    // and part of another: 40 rows, 35 of them scrolled off and the last 20 kept. Below a scroll
    // region nothing scrolls, so the text wraps onto the same row: 204 x in 9 columns leave 6 in
    // the last pass, then Z, then two x of the pass before.
    const Case cases[] = {
        {"a screenful and more", 5, 10, 1000, "x\x1b[203bZ", x10 + '|' + x10 + '|' + x10 + '|' + x10 + "|xxxxZ| @4,5",
         x10 + "*16", 16},
        {"begun inside the screen", 5, 9, 1000, "\x1b[3;4Hx\x1b[120bZ",
         x9 + '|' + x9 + '|' + x9 + '|' + x9 + "|xxxxxxxZ| @4,8", "*2|   xxxxxx|" + x9 + "*8", 11},
        {"wide characters that leave each row's last column", 5, 9, 1000, "\xe4\xb8\xad\x1b[202bZ",
         wide4 + '|' + wide4 + '|' + wide4 + '|' + wide4 + "|\u4e2d\u4e2d\u4e2dZ| @4,7", wide4 + "*46", 46},
        {"more than the scroll-back keeps", 5, 10, 20, QByteArray(nine) + "x\x1b[300bZ",
         x10 + '|' + x10 + '|' + x10 + '|' + x10 + "|xZ| @4,2", x10 + "*20", 35},
        {"as much as the scroll-back keeps", 5, 10, 20, QByteArray(nine) + "x\x1b[220bZ",
         x10 + '|' + x10 + '|' + x10 + '|' + x10 + "|xZ| @4,2", "8|9|" + x10 + "*18", 27},
        {"the largest count", 5, 10, 10000, "x\x1b[65535bZ",
         x10 + '|' + x10 + '|' + x10 + '|' + x10 + "|xxxxxxZ| @4,7", x10 + "*6549", 6549},
        {"in a scroll region", 5, 9, 1000, "top\x1b[5;1Hbottom\x1b[2;4r\x1b[2;1Hx\x1b[100bZ",
         "top|" + x9 + '|' + x9 + "|xxZ|bottom| @3,3", "", 0},
        {"below the scroll region", 5, 9, 1000, "\x1b[1;3r\x1b[5;1Hx\x1b[203bZ", "||||xxxxxxZxx| @4,7", "", 0},
        {"below the scroll region in insert mode", 5, 9, 1000,
         "\x1b[1;3r\x1b[5;1Habcdefghij\r\x1b[4hx\x1b[203bZ", "||||xxxxxxZxx| @4,7", "", 0},
        {"wide characters below the scroll region in insert mode", 5, 10, 1000,
         "\x1b[1;3r\x1b[5;1Habcdefghij\r\x1b[4h\xe4\xb8\xad\x1b[203bZ", "||||" + wide4 + "Z| @4,9", "", 0},
        {"on the alternate screen", 5, 9, 1000, "abc\r\n\x1b[?1049hx\x1b[203bZ",
         x9 + '|' + x9 + '|' + x9 + '|' + x9 + "|xxxxxxZ| @4,7", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Emulator emulator(c.rows, c.columns, c.scrollback);
        emulator.feed(c.input);
        EXPECT_EQ(screenOf(emulator), c.screen);
        // The visible rows alone can't show a wrong number of scrolled rows, as the full rows all
        // look alike; the saved lines and the total below do.
        EXPECT_EQ(savedLinesOf(emulator), c.saved);
        EXPECT_EQ(emulator.firstScreenLine().value, c.scrolledOff);
    }
}

// Erasing or printing over one half of a wide character blanks the other half with the
// background of the pen doing it, as xterm does (the half kept its old colours).
TEST(EmulatorSequences, HalfOfAWideCharacterGoesWithThePensBackground)
{
    struct Case {
        const char* name;
        QByteArray input; // a blue wide character in columns 0-1, then the pen turns red
        int column;       // the half that is left
    };
    // The cursor stands in column 2 after the wide character, so each input first moves it onto
    // one of the halves: \r to column 0, CSI 2G to column 1.
    const Case cases[] = {
        {"printed over the first half", "\rx", 1},
        {"printed over the second half", "\x1b[2Gx", 0},
        {"erased to the left of the first half", "\r\x1b[1K", 1},
        {"erased from the second half", "\x1b[2G\x1b[K", 0},
        {"erased characters from the second half", "\x1b[2G\x1b[X", 0},
    };
    for (const Case& test : cases) {
        Emulator emulator(2, 6);
        emulator.feed(QByteArray(QByteArray("\x1b[44m\xe4\xb8\xad\x1b[41m") + test.input));
        const Cell cell = cellAt(emulator, 0, test.column);
        // The half left over must be an empty cell of width 1, not a written space and no longer
        // part of a wide character. Its background is index 1, the red of the pen; index 4 would
        // be the old blue.
        EXPECT_EQ(cell.characters[0], 0u) << test.name;
        EXPECT_EQ(cell.width, 1) << test.name;
        EXPECT_EQ(cell.style.background, TerminalColor::fromIndex(1)) << test.name;
    }
}

// Each parameter list is applied to a fresh pen and read back from a printed character, so the
// test covers both the reading of the list and the style that reaches the cell.
TEST(EmulatorSequences, GraphicRenditionInBothColourForms)
{
    const auto styleOf = [](QByteArrayView sgr) {
        Emulator emulator(1, 10);
        emulator.feed(QByteArray(QByteArray("\x1b[") + sgr.toByteArray() + "mx"));
        return cellAt(emulator, 0, 0).style;
    };
    const auto rgb = TerminalColor::fromRgb;
    const auto index = TerminalColor::fromIndex;
    struct Case {
        const char* sgr;
        // A predicate rather than a whole CellStyle, so that a row checks just the attributes it
        // is about.
        std::function<bool(const CellStyle&)> holds;
    };
    // With colons, the number of sub-parameters decides where the colour begins: 38:2:1:2:3 has no
    // colour space, while 38:2::10:20:30 and 48:2:0:10:20:30 carry one, empty or 0, that must be
    // skipped. The bright forms map to indexes 8 and up, so 91 gives 9 and 102 gives 10. A list
    // that breaks off, such as 38;5, leaves the colour at its default.
    const Case cases[] = {
        {"1;2;3;5;7;8;9;53", [](const CellStyle& s) { return s.bold && s.dim && s.italic && s.blink && s.reverse && s.hidden && s.strike && s.overline; }},
        {"1;2;22", [](const CellStyle& s) { return !s.bold && !s.dim; }},
        {"4", [](const CellStyle& s) { return s.underline == 1; }},
        {"21", [](const CellStyle& s) { return s.underline == 2; }},
        {"4:3", [](const CellStyle& s) { return s.underline == 3; }},
        {"4:3;24", [](const CellStyle& s) { return s.underline == 0; }},
        {"4:0", [](const CellStyle& s) { return s.underline == 0; }},
        {"31;42", [&](const CellStyle& s) { return s.foreground == index(1) && s.background == index(2); }},
        {"91;102", [&](const CellStyle& s) { return s.foreground == index(9) && s.background == index(10); }},
        {"38;5;196;48;5;21", [&](const CellStyle& s) { return s.foreground == index(196) && s.background == index(21); }},
        {"38:5:196", [&](const CellStyle& s) { return s.foreground == index(196); }},
        {"38;2;1;2;3", [&](const CellStyle& s) { return s.foreground == rgb(1, 2, 3); }},
        {"38:2:1:2:3", [&](const CellStyle& s) { return s.foreground == rgb(1, 2, 3); }},
        {"38:2::10:20:30;1", [&](const CellStyle& s) { return s.foreground == rgb(10, 20, 30) && s.bold; }},
        {"48:2:0:10:20:30", [&](const CellStyle& s) { return s.background == rgb(10, 20, 30); }},
        {"4:3;58:2::255:0:0", [&](const CellStyle& s) { return s.underline == 3 && s.underlineColor == rgb(255, 0, 0); }},
        {"58;5;9;59", [](const CellStyle& s) { return s.underlineColor.isDefault(); }},
        {"31;0", [](const CellStyle& s) { return s == CellStyle{}; }},
        {"38;5", [](const CellStyle& s) { return s.foreground.isDefault(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sgr);
        EXPECT_TRUE(c.holds(styleOf(c.sgr)));
    }
}

// The replies are compared byte for byte, since programs parse them. An empty expected reply is a
// check of its own: nothing may be sent.
TEST(EmulatorSequences, AnswersWhatProgramsAsk)
{
    struct Case {
        const char* name;
        QByteArray input;
        QByteArray reply;
    };
    // In the mode replies 1 means set, 2 reset and 0 unknown. In origin mode the cursor's row is
    // reported relative to the region: with rows 2 to 4 as the region, CSI 2;5H goes to row 3 of
    // the screen, but the answer is 2;5. Each 8-bit colour component is sent twice, so cd becomes
    // cdcd. OSC 10 with three question marks asks for colours 10, 11 and 12 in turn, and each gets
    // its own answer.
    const Case cases[] = {
        {"device attributes", "\x1b[c", "\x1b[?62;22c"},
        {"secondary attributes", "\x1b[>c", "\x1b[>0;100;0c"},
        {"status", "\x1b[5n", "\x1b[0n"},
        {"cursor position", "\x1b[3;4H\x1b[6n", "\x1b[3;4R"},
        {"cursor position in origin mode", "\x1b[2;4r\x1b[?6h\x1b[2;5H\x1b[6n", "\x1b[2;5R"},
        {"mode set", "\x1b[?2004h\x1b[?2004$p", "\x1b[?2004;1$y"},
        {"mode reset", "\x1b[?1004$p", "\x1b[?1004;2$y"},
        {"mouse modes", "\x1b[?9h\x1b[?1006h\x1b[?9$p\x1b[?1000$p\x1b[?1006$p\x1b[?1005$p\x1b[?1007$p",
         "\x1b[?9;1$y\x1b[?1000;2$y\x1b[?1006;1$y\x1b[?1005;2$y\x1b[?1007;2$y"},
        {"unknown mode", "\x1b[?31337$p", "\x1b[?31337;0$y"},
        {"insert mode", "\x1b[4h\x1b[4$p", "\x1b[4;1$y"},
        {"text area size in characters", "\x1b[18t", "\x1b[8;5;20t"},
        {"palette entry", "\x1b]4;1;?\x07", "\x1b]4;1;rgb:cdcd/0000/0000\x07"},
        {"text, background and cursor colours", "\x1b]10;?;?;?\x1b\\",
         "\x1b]10;rgb:e5e5/e5e5/e5e5\x1b\\\x1b]11;rgb:0000/0000/0000\x1b\\\x1b]12;rgb:e5e5/e5e5/e5e5\x1b\\"},
        {"clipboard writes are refused", "\x1b]52;c;aGVsbG8=\x07\x1b]52;c;?\x07", ""},
        {"nothing for text", "hello", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Emulator emulator(5, 20);
        EXPECT_EQ(replyTo(emulator, c.input), c.reply);
    }
}

TEST(EmulatorSequences, ColourQueriesAnswerTheGivenColoursEndedAsTheQueryWas)
{
    // This emulator serves all the cases below, since the colours are set once. A case that
    // changes a mode must undo it, as the reverse video one does with ?5l.
    Emulator emulator(5, 20);
    velk::term::ReportedColors colors;
    colors.foreground = 0x1a1a1f;
    colors.background = 0xf7f7f4;
    colors.cursor = 0x102030;
    colors.palette[1] = 0xc82829;
    colors.palette[255] = 0xeeeeee;
    emulator.setReportedColors(colors);
    struct Case {
        const char* name;
        QByteArray input;
        QByteArray reply;
    };
    // Entry 300 lies outside the palette of 256 and gets no answer, while the two entries before
    // it in the same query still get theirs.
    const Case cases[] = {
        {"palette entries, ended by BEL", "\x1b]4;1;?;255;?;300;?\x07",
         "\x1b]4;1;rgb:c8c8/2828/2929\x07\x1b]4;255;rgb:eeee/eeee/eeee\x07"},
        {"text colour, ended by ST", "\x1b]10;?\x1b\\", "\x1b]10;rgb:1a1a/1a1a/1f1f\x1b\\"},
        {"background, ended by BEL", "\x1b]11;?\x07", "\x1b]11;rgb:f7f7/f7f7/f4f4\x07"},
        {"cursor, ended by ST", "\x1b]12;?\x1b\\", "\x1b]12;rgb:1010/2020/3030\x1b\\"},
        {"setting a colour is not answered", "\x1b]11;#000000\x07", ""},
        {"reverse video trades text and background", "\x1b[?5h\x1b]10;?;?\x07\x1b[?5l",
         "\x1b]10;rgb:f7f7/f7f7/f4f4\x07\x1b]11;rgb:1a1a/1a1a/1f1f\x07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(replyTo(emulator, c.input), c.reply);
    }
}

// The steps share one emulator and run in order; several start from the state that the step before
// left.
TEST(EmulatorSequences, TracksTheModesTheViewAndKeysNeed)
{
    Emulator emulator(5, 20);
    // Turning focus reports on sends nothing by itself; just the changes made below are reported.
    EXPECT_EQ(replyTo(emulator, "\x1b[?1004h"), QByteArray());
    QByteArray focus;
    QObject::connect(&emulator, &Emulator::outputReady, [&](const QByteArray& bytes) { focus += bytes; });
    emulator.setFocused(false);
    emulator.setFocused(true);
    EXPECT_EQ(focus, "\x1b[O\x1b[I");

    // The parameter gives both the shape and the blinking: 5 is a blinking bar, and 4 below is a
    // steady underline.
    emulator.feed("\x1b[5 q");
    EXPECT_EQ(emulator.cursorShape(), Emulator::CursorShape::bar);
    EXPECT_TRUE(emulator.isCursorBlinking());
    emulator.feed("\x1b[4 q");
    EXPECT_EQ(emulator.cursorShape(), Emulator::CursorShape::underline);
    EXPECT_FALSE(emulator.isCursorBlinking());

    emulator.feed("\x1b[?2026h");
    EXPECT_TRUE(emulator.isSynchronizedUpdate());
    emulator.feed("\x1b[?2026l");
    EXPECT_FALSE(emulator.isSynchronizedUpdate());

    // Tracking, encoding and the flag of ?1007 are three separate settings, so the three sequences
    // fill one member each.
    emulator.feed("\x1b[?1002h\x1b[?1006h\x1b[?1007h");
    EXPECT_EQ(emulator.mouseModes(), (MouseModes{MouseTracking::drags, MouseEncoding::sgr, true}));
    // ?1015h replaces the SGR encoding although ?1006 was never reset, and ?9h sets the tracking
    // that ?1002l had just ended.
    emulator.feed("\x1b[?1002l\x1b[?1015h\x1b[?1007l\x1b[?9h");
    EXPECT_EQ(emulator.mouseModes(), (MouseModes{MouseTracking::presses, MouseEncoding::urxvt, false}));
    // Resetting ?1015 goes back to the legacy encoding, not to the SGR one that was set before it.
    emulator.feed("\x1b[?1000h\x1b[?1015l");
    EXPECT_EQ(emulator.mouseModes(), (MouseModes{MouseTracking::clicks, MouseEncoding::legacy, false}));
    emulator.feed("\x1b" "c");
    EXPECT_EQ(emulator.mouseModes(), MouseModes{});

    emulator.feed("\x1b[?1h\x1b=");
    EXPECT_TRUE(emulator.keyboardModes().applicationCursorKeys);
    EXPECT_TRUE(emulator.keyboardModes().applicationKeypad);
    emulator.feed("\x1b[!p\x1b>");
    EXPECT_FALSE(emulator.keyboardModes().applicationCursorKeys);
    EXPECT_FALSE(emulator.keyboardModes().applicationKeypad);

    emulator.feed("\x1b[?25l");
    EXPECT_FALSE(emulator.isCursorVisible());
}

// Colours and a cursor away from home are set first, so a restore that did nothing would fail: x
// must land in row 0, column 0 with the default style, which leaves the cursor in column 1.
TEST(EmulatorSequences, RestoringWithNothingSavedGivesTheDefaultStyle)
{
    Emulator emulator(3, 10);
    emulator.feed("\x1b[31;44m\x1b[2;5H\x1b" "8x");
    EXPECT_EQ(cellAt(emulator, 0, 0).style, CellStyle{});
    EXPECT_EQ(emulator.cursorColumn(), 1);
}

TEST(EmulatorSequences, ClearingTheHistoryAndHyperlinks)
{
    Emulator emulator(3, 20);
    // Ten lines and the empty one after them need 11 rows, so 8 scroll off a screen of 3, enough
    // for the display offset of 3 below.
    for (int i = 0; i < 10; ++i)
        emulator.feed("line\r\n");
    ASSERT_GT(emulator.scrollbackCount(), 0);
    emulator.setDisplayOffset(3);
    // CSI 3J removes the lines the view was scrolled back to, so the display offset has to return
    // to 0 with them.
    emulator.feed("\x1b[H\x1b[2J\x1b[3J");
    EXPECT_EQ(emulator.scrollbackCount(), 0);
    EXPECT_EQ(emulator.displayOffset(), 0);

    // "see " fills columns 0 to 3 and "here" columns 4 to 7, so the checks sit on both sides of
    // each end of the link.
    emulator.feed("see \x1b]8;id=1;https://example.com/x\x1b\\here\x1b]8;;\x1b\\ done");
    const auto line = emulator.firstScreenLine();
    EXPECT_EQ(emulator.hyperlinkAt({line, 3}), QString());
    EXPECT_EQ(emulator.hyperlinkAt({line, 4}), QStringLiteral("https://example.com/x"));
    EXPECT_EQ(emulator.hyperlinkAt({line, 7}), QStringLiteral("https://example.com/x"));
    EXPECT_EQ(emulator.hyperlinkAt({line, 8}), QString());
}

// A line that wrapped is one line to a resize: it is cut again at the new width, and lines move
// between the screen and the scroll-back as the number of rows changes.
TEST(EmulatorSequences, WrappedLinesReflowWhenTheWidthChanges)
{
    Emulator emulator(4, 10, 100);
    // The 25 letters take three rows of ten; with "first" and the prompt that makes five rows, so
    // "first" is already in the scroll-back of a screen of four.
    emulator.feed("first\r\nabcdefghijklmnopqrstuvwxy\r\n$ ");
    EXPECT_EQ(screenOf(emulator), "abcdefghij|klmnopqrst|uvwxy|$| @3,2");
    emulator.resize(4, 5);
    EXPECT_EQ(screenOf(emulator), "klmno|pqrst|uvwxy|$| @3,2");
    EXPECT_TRUE(emulator.isLineWrapped(emulator.firstScreenLine()));
    // The row "uvwxy" fills all five columns and still isn't wrapped, because the line ends there.
    // The flag can't be worked out from a row being full.
    EXPECT_FALSE(emulator.isLineWrapped(emulator.firstScreenLine() + 2));

    // At 40 columns each line fits one row, so "first" comes back from the scroll-back, which is
    // then empty.
    emulator.resize(4, 40);
    EXPECT_EQ(screenOf(emulator), "first|abcdefghijklmnopqrstuvwxy|$|| @2,2");
    EXPECT_EQ(emulator.scrollbackCount(), 0);

    // Wide characters never split across rows, and typing goes on where the cursor was.
    Emulator wide(3, 6);
    wide.feed("ab\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xadx");
    // In five columns "ab" and one wide character take four and the next one moves down, leaving
    // the last column skipped. The x then ends in the last column of the second row.
    wide.resize(3, 5);
    EXPECT_EQ(screenOf(wide), "ab\u4e2d|\u4e2d\u4e2dx|| @1,4");
    // The x stands in the last column, so y must start a new row rather than overwrite it.
    wide.feed("y");
    EXPECT_EQ(screenOf(wide), "ab\u4e2d|\u4e2d\u4e2dx|y| @2,1");
}

// A wide character that did not fit a row's last column went on in the next row; once the line
// has room again it follows the text before it directly, so an emoji sequence it ends is one
// again. Only the column it skipped goes: a character or a space the program wrote there stays.
TEST(EmulatorSequences, WideCharactersRejoinTheirLineWhenItWidens)
{
    struct Case {
        const char* name;
        int columns;
        QByteArray output;
        std::string wrapped;
        std::string widened;
    };
    // In the first case "abcd" leaves one column of five, too few for the wide character, which
    // moves down; widened, it follows the d directly and the cursor ends at 4 + 2 = 6. With a real
    // space in that column the wrapped screen reads the same, because trailing blanks are trimmed,
    // and the space shows up only after the widening, with the cursor at 7.
    const Case cases[] = {
        {"a CJK character", 5, "abcd\xe4\xb8\xad", "abcd|\u4e2d|| @1,2", "abcd\u4e2d||| @0,6"},
        {"pictographs joined by a ZWJ", 6, "abc\U0001F469\u200D\U0001F4BB",
         "abc\U0001F469\u200D|\U0001F4BB|| @1,2", "abc\U0001F469\u200D\U0001F4BB||| @0,7"},
        {"a skin tone", 6, "abc\U0001F44D\U0001F3FD", "abc\U0001F44D|\U0001F3FD|| @1,2",
         "abc\U0001F44D\U0001F3FD||| @0,7"},
        {"a character in the last column", 5, "abcde\xe4\xb8\xad", "abcde|\u4e2d|| @1,2", "abcde\u4e2d||| @0,7"},
        {"a space in the last column", 5, "abcd \xe4\xb8\xad", "abcd|\u4e2d|| @1,2", "abcd \u4e2d||| @0,7"},
        {"a space written later into the column skipped", 5, "abcd\xe4\xb8\xad\x1b[1;5H \x1b[2;3H",
         "abcd|\u4e2d|| @1,2", "abcd \u4e2d||| @0,7"},
        {"a row rewritten in place that wraps ordinarily", 5, "abcd\xe4\xb8\xad\x1b[Habcd y",
         "abcd|y|| @1,1", "abcd y||| @0,6"},
        {"a line of several rows", 5, "abcd\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xadx",
         "abcd|\u4e2d\u4e2d|\u4e2dx| @2,3", "abcd\u4e2d\u4e2d\u4e2dx||| @0,11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Emulator emulator(3, c.columns);
        emulator.feed(c.output);
        EXPECT_EQ(screenOf(emulator), c.wrapped);
        // Twenty columns hold each of these lines whole, so whatever the wrap left behind shows up
        // in the joined row.
        emulator.resize(3, 20);
        EXPECT_EQ(screenOf(emulator), c.widened);
    }

    // Cut again by a narrowing and taken through the scroll-back, the line still joins up whole.
    Emulator emulator(2, 10, 100);
    emulator.feed("abcd\xe4\xb8\xad\xe4\xb8\xad");
    emulator.resize(2, 5);
    EXPECT_EQ(screenOf(emulator), "abcd|\u4e2d\u4e2d| @1,4");
    // The cursor is on the last of two rows, so two line feeds push both halves of the line into
    // the scroll-back.
    emulator.feed("\r\n\r\n");
    EXPECT_EQ(emulator.scrollbackCount(), 2);
    // The two saved rows join into one, so the count falls from 2 to 1 and the line just above the
    // screen holds the whole text.
    emulator.resize(2, 20);
    EXPECT_EQ(emulator.scrollbackCount(), 1);
    EXPECT_EQ(emulator.lineText(emulator.firstScreenLine() + -1), u"abcd\u4e2d\u4e2d"_s);

    // A space written into the skipped column stays through the scroll-back too.
    Emulator spaced(2, 5, 100);
    spaced.feed("abcd\xe4\xb8\xad\x1b[1;5H \x1b[2;3H\r\n\r\n");
    EXPECT_EQ(spaced.scrollbackCount(), 2);
    spaced.resize(2, 20);
    EXPECT_EQ(spaced.scrollbackCount(), 1);
    EXPECT_EQ(spaced.lineText(spaced.firstScreenLine() + -1), u"abcd \u4e2d"_s);
}

// A character printed into the last column leaves the next one to wrap when the terminal grows, as
// in xterm; when it narrows, the next one follows that character where it was re-wrapped to, as in
// tmux, and wraps only if that is a row's end.
TEST(EmulatorSequences, APendingWrapOutlivesAResize)
{
    struct Case {
        const char* name;
        int columns;
        bool alternate;
        std::string screen;
    };
    // Cut to 5 columns, the 9 ends its row again and X wraps to a third row. Cut to 8, the 9 lands
    // in column 1 of the second row, so X goes in column 2 beside it. Widened, there is room after
    // the 9, yet X still starts the next row.
    const Case cases[] = {
        {"widened", 15, false, "0123456789|X|| @1,1"},
        {"widened on the alternate screen", 15, true, "0123456789|X|| @1,1"},
        {"narrowed to half", 5, false, "01234|56789|X| @2,1"},
        {"narrowed to a width the line does not fill", 8, false, "01234567|89X|| @1,3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Emulator emulator(3, 10);
        // The switch comes before the text, so that the wrap is pending on the alternate screen
        // when the resize happens.
        if (c.alternate)
            emulator.feed("\x1b[?1049h");
        emulator.feed("0123456789");
        emulator.resize(3, c.columns);
        // The pending wrap can't be seen in the cursor's position; where this X lands shows
        // whether it lasted.
        emulator.feed("X");
        EXPECT_EQ(screenOf(emulator), c.screen);
    }
}

// Screens that shrink under the cursor, as xterm shows them afterwards: the rows above the
// cursor's go into the scroll-back, a cursor past its row's text keeps its row, and a saved cursor
// outside the screen comes back at its edge.
TEST(EmulatorSequences, ShrinkingUnderTheCursorEndsAsInXterm)
{
    struct Case {
        const char* name;
        QByteArray before;
        QByteArray after;
        std::string screen;
        // The rows that must leave the top to keep the cursor's row on a screen of 3: a cursor in
        // the fifth row pushes out 2, one in the fourth row 1.
        int scrolledOff;
    };
    // All three cursors start in column 9, outside the new width of 8, so X goes in column 7, the
    // new last column. In the first case the cursor's saved row 4 likewise becomes row 2.
    const Case cases[] = {
        {"a cursor saved outside the screen", "\x1b[5;10H\x1b" "7", "\x1b" "8X", "||       X| @2,7", 2},
        {"a cursor past its row's text", "a\r\nb\r\nc\r\nd\x1b[4;10H", "X", "b|c|d      X| @2,7", 1},
        {"a cursor in an empty row", "a\r\nb\x1b[5;10H", "X", "||       X| @2,7", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Emulator emulator(5, 10);
        emulator.feed(c.before);
        emulator.resize(3, 8);
        emulator.feed(c.after);
        EXPECT_EQ(screenOf(emulator), c.screen);
        EXPECT_EQ(emulator.scrollbackCount(), c.scrolledOff);
    }
}

// Follows the stack of titles through pushes (CSI 22 t) and pops (CSI 23 t), together with the
// titleChanged signals that the changes cause.
TEST(EmulatorSequences, TheTitleStackSavesAndRestoresTheTitle)
{
    Emulator emulator(2, 10);
    QStringList announced;
    QObject::connect(&emulator, &Emulator::titleChanged, [&](const QString& title) { announced << title; });
    // "shell" and then "vim" are pushed, each before the next title replaces it, and "help" stays
    // current. The two pops below therefore give "vim" and "shell", in that order.
    emulator.feed("\x1b]2;shell\x07\x1b[22;0t\x1b]2;vim\x07\x1b[22t\x1b]2;help\x07");
    emulator.feed("\x1b[23t");
    EXPECT_EQ(emulator.title(), QStringLiteral("vim"));
    emulator.feed("\x1b[23;2t");
    EXPECT_EQ(emulator.title(), QStringLiteral("shell"));
    emulator.feed("\x1b[23t"); // nothing left
    EXPECT_EQ(emulator.title(), QStringLiteral("shell"));
    // The three titles of the first read are announced once, as the last of them.
    EXPECT_EQ(announced, (QStringList{u"help"_s, u"vim"_s, u"shell"_s}));

    // The icon's title is not kept, but its entry pairs a push with its pop.
    emulator.feed("\x1b[22;1t\x1b]2;other\x07\x1b[23;1t");
    // The pop of an icon entry must leave the window's title alone, so the "other" set after the
    // push stays.
    EXPECT_EQ(emulator.title(), QStringLiteral("other"));
    // The title "other" is pushed first and an icon entry on top of it. Popping the icon's entry
    // must take just that one, so that the last pop still finds "other".
    emulator.feed("\x1b[22;2t\x1b[22;1t\x1b]2;third\x07\x1b[23;1t\x1b[23;2t");
    EXPECT_EQ(emulator.title(), QStringLiteral("other"));

    // Ten titles are kept; pushing more forgets the oldest.
    for (int i = 0; i <= 10; ++i)
        emulator.feed(QByteArray("\x1b]2;t").append(QByteArray::number(i)).append("\x07\x1b[22t"));
    // Eleven pushes of t0 to t10 leave t1 to t10 on the stack. Ten pops go back to t1, and the
    // eleventh finds nothing and changes nothing.
    for (int i = 0; i <= 10; ++i)
        emulator.feed("\x1b[23t");
    EXPECT_EQ(emulator.title(), QStringLiteral("t1"));
}

// Titles come from program output, so their number and length are up to the program. The test
// checks that one read gives at most one signal, with the last title, and that a title is cut at
// maxTitleLength.
TEST(EmulatorSequences, ATitleFloodIsAnnouncedOncePerReadAndLongTitlesAreCut)
{
    Emulator emulator(2, 10);
    QStringList announced;
    QObject::connect(&emulator, &Emulator::titleChanged, [&](const QString& title) { announced << title; });
    QByteArray flood;
    for (int i = 0; i < 1000; ++i)
        flood += "\x1b]0;t" + QByteArray::number(i) + "\x07";
    emulator.feed(flood);
    EXPECT_EQ(announced, QStringList{u"t999"_s});

    const QByteArray letters(500'000, 'x');
    emulator.feed(QByteArray("\x1b]2;" + letters + "\x07"));
    EXPECT_EQ(emulator.title(), QString(Emulator::maxTitleLength, u'x'));
    // The cut never splits a character written as two UTF-16 units.
    QByteArray faces = "a";
    // The single "a" in front puts each two-unit character at an odd offset, so a cut at exactly
    // maxTitleLength would fall inside a pair. The title ends one unit earlier instead, on the
    // second half of a whole character.
    for (int i = 0; i < Emulator::maxTitleLength; ++i)
        faces += "\xf0\x9f\x98\x80";
    emulator.feed(QByteArray("\x1b]2;" + faces + "\x07"));
    EXPECT_EQ(emulator.title().size(), Emulator::maxTitleLength - 1);
    EXPECT_TRUE(emulator.title().back().isLowSurrogate());
    // One signal for each of the three feeds: the flood, the letters and the faces.
    EXPECT_EQ(announced.size(), 3);
}

// 16 KiB of `x` and a repeat of 65535 asked a big screen for a billion cells in one read: the
// reading thread held the screen for seconds, and the window could not paint.
TEST(EmulatorSequences, RepeatsHoldTheScreenForASliceAtATime)
{
    QByteArray flood;
    int replies = 0;
    // Each round asks for 65,536 characters on a screen of 57,600 cells and then for the status.
    // The answers thus mark how far the feed has come.
    for (int i = 0; i < 64; ++i) {
        flood += "x\x1b[65535b\x1b[5n";
        ++replies;
    }
    // Taking the screen between two slices sees some of the answers and not yet all of them. A busy
    // machine may keep this thread off the processor for the whole feed, so the feed is tried again
    // until one run was seen in the middle.
    bool sawPart = false;
    for (int attempt = 0; attempt < 50 && !sawPart; ++attempt) {
        Emulator emulator(480, 120);
        // Atomic because the feeding thread adds to it while this thread reads it.
        std::atomic<int> answered = 0;
        // Runs on the feeding thread, as each slice's answers go out.
        QObject::connect(&emulator, &Emulator::outputReady,
                         [&](const QByteArray& bytes) { answered += static_cast<int>(bytes.count("\x1b[0n")); });
        std::atomic<bool> feeding = false;
        std::thread feeder([&] {
            feeding = true;
            emulator.feed(flood);
        });
        // Waits until the feeder is running, so the loop below doesn't spend its turns before
        // there is anything to see.
        while (!feeding)
            std::this_thread::yield();
        // The hold ends with the loop's body, before the yield, so the feeder can take the screen
        // between two looks. The loop also ends once all the answers are in, when this attempt can
        // no longer see a part of them.
        for (int seen = 0; seen < replies && !sawPart; std::this_thread::yield()) {
            const auto hold = emulator.hold();
            seen = answered;
            // Some answers but not all means that the screen was given up in the middle of the
            // feed. A feed that kept it throughout would show none or all.
            sawPart = seen > 0 && seen < replies;
        }
        // The feeder uses the emulator, the flood and the counter, so it must finish before the
        // checks read them and before this attempt's objects go away.
        feeder.join();
        EXPECT_EQ(answered, replies);
        EXPECT_EQ(emulator.visibleRows().first(), QString(120, u'x'));
    }
    EXPECT_TRUE(sawPart);
}

// Runs one random stream through an emulator in several chunkings and compares a full dump of the
// final state, so a difference in the scroll-back, a style or the title fails too, not just one on
// the screen.
TEST(EmulatorSequences, TheScreenNeverDependsOnHowTheStreamWasSplit)
{
    // Text, colours, wide and combining characters, cursor moves, a scroll region, the alternate
    // screen and strings, with resizes at fixed places between the pieces.
    QByteArray stream;
    // The fixed seed gives the same stream and the same cuts in each run, so a failure can be
    // repeated.
    QRandomGenerator random(424242);
    const QList<QByteArray> pieces{
        "plain text ", "\x1b[1;31mred\x1b[0m ", "\xe4\xb8\xad\xe6\x96\x87 ", "e\xcc\x81 ", "\r\n", "\x1b[5;10H",
        "\x1b[2;8r", "\x1b[r", "\x1b]2;title\x07", "\x1b]8;;http://a.b/\x1b\\link\x1b]8;;\x1b\\", "\x1b[?1049h",
        "\x1b[?1049l", "\x1b[38:2::1:2:3mrgb", "\x1b[2K", "\x1b[3@", "\x1b[2P", "\xf0\x9f\x98\x80", "\t", "\x1b[7b",
        "\x1b(0lqqk\x1b(B", "\x1b" "7", "\x1b" "8", "\x1b[L", "\x1b[M", "\xc2\x85",
    };
    for (int i = 0; i < 3000; ++i)
        stream += pieces[random.bounded(pieces.size())];
    // These are byte offsets and may fall inside a sequence or a character. All the runs resize at
    // the same ones, since a resize after other bytes could rightly give another screen.
    const QList<qsizetype> resizeAt{stream.size() / 4, stream.size() / 2, 3 * stream.size() / 4};
    const QList<std::pair<int, int>> sizes{{8, 30}, {12, 17}, {6, 41}};

    // Feeds the stream in the pieces nextCut asks for and returns the final state as text. nextCut
    // gets the current offset and must return a larger one, or the loop would not move on.
    const auto run = [&](const std::function<qsizetype(qsizetype)>& nextCut) {
        Emulator emulator(10, 24, 500);
        qsizetype offset = 0;
        int resized = 0;
        while (offset < stream.size()) {
            qsizetype end = std::min(nextCut(offset), stream.size());
            // A piece is cut short at the next resize, so it can't run past the offset where the
            // size has to change.
            if (resized < resizeAt.size())
                end = std::min(end, resizeAt[resized]);
            emulator.feed(QByteArrayView(stream).sliced(offset, end - offset));
            offset = end;
            if (resized < resizeAt.size() && offset == resizeAt[resized]) {
                emulator.resize(sizes[resized].first, sizes[resized].second);
                ++resized;
            }
        }
        std::string all = emulator.title().toStdString() + '\n';
        // Starts at the oldest line kept, not at the screen, so the scroll-back is compared as
        // well.
        for (auto line = emulator.firstRetainedLine(); line <= emulator.lastLine(); line = line + 1) {
            std::vector<Cell> cells;
            emulator.lineCells(line, cells);
            for (const Cell& cell : cells) {
                for (char32_t c : cell.characters)
                    all += std::to_string(c) + ',';
                all += std::to_string(cell.width) + std::to_string(cell.style.foreground.red);
            }
            // The wrap mark goes into the dump because two states with the same cells could still
            // reflow differently at the next resize.
            all += emulator.isLineWrapped(line) ? "~\n" : "\n";
        }
        return all + screenOf(emulator);
    };
    // The reference run is cut at the three resizes and nowhere else, so it makes four feeds.
    const std::string whole = run([&](qsizetype) { return stream.size(); });
    EXPECT_EQ(run([](qsizetype offset) { return offset + 1; }), whole);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // Pieces of 1 to 64 bytes: bounded(64) gives 0 to 63, and the 1 keeps the offset moving.
        EXPECT_EQ(run([&](qsizetype offset) { return offset + 1 + random.bounded(64); }), whole);
    }
}

// An OSC 8 link may name any address, but TerminalLink offers just some of them: here the https
// one is found and the file one is not.
TEST(EmulatorSequences, HyperlinksOpenOnlyWebAddresses)
{
    using velk::term::TerminalLink;
    // "docs" stands in columns 2 to 5, "b" in column 7 and "f", the link to a file, in column 9.
    Emulator emulator(2, 40);
    emulator.feed("a \x1b]8;;https://example.com/doc\x1b\\docs\x1b]8;;\x1b\\ b \x1b]8;;file:///etc/passwd\x1b\\f\x1b]8;;\x1b\\");
    const auto line = emulator.firstScreenLine();
    const auto link = TerminalLink::at(emulator, {line, 3});
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->url, QUrl(QStringLiteral("https://example.com/doc")));
    EXPECT_EQ(link->firstColumn, 2);
    // The end is one past the last column of the link, so "docs" runs from 2 to 6.
    EXPECT_EQ(link->endColumn, 6);
    // Column 9 does carry a hyperlink, but a file address gives no link. Column 7 below is plain
    // text between the two.
    EXPECT_FALSE(TerminalLink::at(emulator, {line, 9}).has_value());
    EXPECT_FALSE(TerminalLink::at(emulator, {line, 7}).has_value());
}
