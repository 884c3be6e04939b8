#include <VelkTerm/Emulator.h>
#include <VelkTerm/TerminalSelection.h>

#include <gtest/gtest.h>

using velk::term::Emulator;
using velk::term::LineNumber;
using velk::term::TerminalSelection;
using Mode = velk::term::TerminalSelection::Mode;

namespace {

QString selected(const Emulator& emulator, velk::term::TextPosition from, velk::term::TextPosition to, Mode mode)
{
    TerminalSelection selection;
    selection.begin(from, mode, emulator);
    selection.extend(to, emulator);
    return selection.text(emulator);
}

} // namespace

TEST(TerminalSelection, SoftWrappedRowsAreOneLine)
{
    Emulator emulator(4, 10);
    // "abcdefgh  " wraps with its two blanks, which are part of the text.
    emulator.feed("abcdefgh  xyz\r\nnext\r\n");
    const LineNumber first = emulator.firstScreenLine();
    EXPECT_EQ(selected(emulator, {first, 0}, {first + 1, 3}, Mode::character), QStringLiteral("abcdefgh  xyz"));
    EXPECT_EQ(selected(emulator, {first, 6}, {first + 2, 4}, Mode::character), QStringLiteral("gh  xyz\nnext"));
    // A triple-click on either row takes the whole wrapped line, and only it.
    EXPECT_EQ(selected(emulator, {first + 1, 1}, {first + 1, 1}, Mode::line), QStringLiteral("abcdefgh  xyz"));
    EXPECT_EQ(selected(emulator, {first, 1}, {first, 1}, Mode::line), QStringLiteral("abcdefgh  xyz"));
    EXPECT_EQ(selected(emulator, {first + 2, 0}, {first + 2, 0}, Mode::line), QStringLiteral("next"));
}

TEST(TerminalSelection, ClearsWhenItsTextChangesOrScrollsAway)
{
    Emulator emulator(3, 10, 5);
    emulator.feed("keep\r\nother");
    const LineNumber first = emulator.firstScreenLine();
    TerminalSelection selection;
    selection.begin({first, 0}, Mode::line, emulator);

    // Output elsewhere, and scrolling into the history, leave it alone.
    emulator.feed("\r\nmore\r\nand more\r\n");
    EXPECT_FALSE(selection.followOutput(emulator));
    EXPECT_EQ(selection.text(emulator), QStringLiteral("keep"));

    // Its own text rewritten: cleared.
    TerminalSelection changed;
    changed.begin({emulator.lastLine(), 0}, Mode::line, emulator);
    emulator.feed("x");
    EXPECT_TRUE(changed.followOutput(emulator));
    EXPECT_TRUE(changed.isEmpty());

    // Gone from the history: cleared.
    for (int i = 0; i < 10; ++i)
        emulator.feed("line\r\n");
    EXPECT_TRUE(selection.followOutput(emulator));
    EXPECT_TRUE(selection.isEmpty());
}
