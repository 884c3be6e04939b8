#include <VelkTerm/Emulator.h>
#include <VelkTerm/TerminalMouse.h>

#include <QObject>

#include <gtest/gtest.h>

using velk::term::Emulator;
using velk::term::KeyModifier;
using velk::term::KeyModifiers;
using velk::term::MouseButton;
using velk::term::TerminalMouse;

namespace {

constexpr KeyModifiers none;
constexpr KeyModifiers shift = KeyModifier::shift;
constexpr KeyModifiers ctrl = KeyModifier::control;

// An emulator with a screen of history and what it sends to its program.
struct Screen {
    Screen()
    {
        for (int i = 0; i < 40; ++i)
            emulator.feed("history\r\n");
        QObject::connect(&emulator, &Emulator::outputReady, [this](const QByteArray& bytes) { sent += bytes; });
    }
    QByteArray take() { return std::exchange(sent, {}); }

    Emulator emulator{10, 40};
    TerminalMouse mouse{emulator};
    QByteArray sent;
};

} // namespace

TEST(TerminalMouse, WithoutReportsTheMouseIsTheViews)
{
    Screen screen;
    EXPECT_FALSE(screen.mouse.goesToProgram(none));
    EXPECT_FALSE(screen.mouse.press(MouseButton::left, 1, 1, none));
    EXPECT_FALSE(screen.mouse.move(2, 2, none));
    EXPECT_FALSE(screen.mouse.release(MouseButton::left, 2, 2, none));
    EXPECT_EQ(screen.take(), "");

    // The wheel scrolls the history, three lines a notch.
    screen.mouse.wheel(2, false, 0, 0, none);
    EXPECT_EQ(screen.emulator.displayOffset(), 6);
    screen.mouse.wheel(-1, false, 0, 0, none);
    EXPECT_EQ(screen.emulator.displayOffset(), 3);
    screen.mouse.wheel(1, true, 0, 0, none);
    EXPECT_EQ(screen.emulator.displayOffset(), 3);
    EXPECT_EQ(screen.take(), "");
}

TEST(TerminalMouse, ClicksGoToTheProgramUnlessShiftIsHeld)
{
    Screen screen;
    screen.emulator.feed("\x1b[?1000h\x1b[?1006h");
    EXPECT_TRUE(screen.mouse.goesToProgram(none));
    EXPECT_TRUE(screen.mouse.goesToProgram(ctrl));
    EXPECT_FALSE(screen.mouse.goesToProgram(shift));

    EXPECT_TRUE(screen.mouse.press(MouseButton::left, 4, 9, none));
    EXPECT_TRUE(screen.mouse.move(5, 9, none)); // no drags asked for: taken, not reported
    // Shift pressed meanwhile: the release still goes where the press went.
    EXPECT_TRUE(screen.mouse.release(MouseButton::left, 5, 9, shift));
    EXPECT_EQ(screen.take(), "\x1b[<0;10;5M\x1b[<4;10;6m");

    // Shift keeps selection and the context menu: nothing reaches the program.
    EXPECT_FALSE(screen.mouse.press(MouseButton::right, 1, 1, shift));
    EXPECT_FALSE(screen.mouse.move(2, 2, shift));
    EXPECT_FALSE(screen.mouse.release(MouseButton::right, 2, 2, none));
    EXPECT_EQ(screen.take(), "");

    // The wheel is reported a notch at a time; with Shift it scrolls the history instead.
    screen.mouse.wheel(2, false, 0, 0, none);
    screen.mouse.wheel(-1, true, 0, 0, ctrl);
    EXPECT_EQ(screen.take(), "\x1b[<64;1;1M\x1b[<64;1;1M\x1b[<83;1;1M");
    screen.mouse.wheel(1, false, 0, 0, shift);
    EXPECT_EQ(screen.emulator.displayOffset(), 3);
    EXPECT_EQ(screen.take(), "");
    // Scrolled back, the view shows history: clicks and the wheel are the view's until it is back.
    EXPECT_FALSE(screen.mouse.goesToProgram(none));
    EXPECT_FALSE(screen.mouse.press(MouseButton::left, 1, 1, none));
    screen.mouse.wheel(-1, false, 0, 0, none);
    EXPECT_EQ(screen.emulator.displayOffset(), 0);
    EXPECT_EQ(screen.take(), "");

    // Turned off, the mouse is the view's again.
    screen.emulator.feed("\x1b[?1000l");
    EXPECT_FALSE(screen.mouse.press(MouseButton::left, 1, 1, none));
    EXPECT_EQ(screen.take(), "");
}

TEST(TerminalMouse, MotionIsReportedOncePerCellAsTheModeAsks)
{
    Screen screen;
    screen.emulator.feed("\x1b[?1002h\x1b[?1006h");
    EXPECT_FALSE(screen.mouse.move(1, 1, none)); // no button held: hovering is the view's
    EXPECT_TRUE(screen.mouse.press(MouseButton::middle, 1, 1, none));
    EXPECT_TRUE(screen.mouse.move(1, 1, none)); // the same cell
    EXPECT_TRUE(screen.mouse.move(1, 2, none));
    EXPECT_TRUE(screen.mouse.move(1, 2, none));
    EXPECT_TRUE(screen.mouse.press(MouseButton::left, 1, 2, none));
    EXPECT_TRUE(screen.mouse.move(2, 2, ctrl)); // two held: the left one is named
    EXPECT_TRUE(screen.mouse.release(MouseButton::left, 2, 2, none));
    EXPECT_TRUE(screen.mouse.release(MouseButton::middle, 2, 2, none));
    EXPECT_EQ(screen.take(), "\x1b[<1;2;2M\x1b[<33;3;2M\x1b[<0;3;2M\x1b[<48;3;3M\x1b[<0;3;3m\x1b[<1;3;3m");

    screen.emulator.feed("\x1b[?1003h");
    EXPECT_TRUE(screen.mouse.move(5, 5, none));
    EXPECT_TRUE(screen.mouse.move(5, 5, none));
    EXPECT_TRUE(screen.mouse.move(5, 6, none));
    EXPECT_FALSE(screen.mouse.move(5, 7, shift));
    EXPECT_EQ(screen.take(), "\x1b[<35;6;6M\x1b[<35;7;6M");
}

TEST(TerminalMouse, TheWheelOnTheAlternateScreenTypesCursorKeysOnlyWhenAskedTo)
{
    Screen screen;
    screen.emulator.feed("\x1b[?1049h");
    // No history to scroll there, and no keys unless the program asked for them.
    screen.mouse.wheel(1, false, 0, 0, none);
    EXPECT_EQ(screen.emulator.displayOffset(), 0);
    EXPECT_EQ(screen.take(), "");

    screen.emulator.feed("\x1b[?1007h");
    screen.mouse.wheel(1, false, 0, 0, none);
    screen.mouse.wheel(-1, false, 0, 0, shift);
    EXPECT_EQ(screen.take(), "\x1b[A\x1b[A\x1b[A\x1b[B\x1b[B\x1b[B");
    screen.emulator.feed("\x1b[?1h");
    screen.mouse.wheel(1, false, 0, 0, none);
    EXPECT_EQ(screen.take(), "\x1bOA\x1bOA\x1bOA");

    // Mouse reports come first.
    screen.emulator.feed("\x1b[?1000h");
    screen.mouse.wheel(1, false, 2, 3, none);
    EXPECT_EQ(screen.take(), "\x1b[M`$#");

    screen.emulator.feed("\x1b[?1000l\x1b[?1007l");
    screen.mouse.wheel(1, false, 0, 0, none);
    EXPECT_EQ(screen.take(), "");
}
