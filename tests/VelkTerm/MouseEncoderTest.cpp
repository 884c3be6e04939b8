/*
 * Checks MouseEncoder::encode against a table of exact byte strings, one event and one set of
 * modes per row. The expected button number is a sum: 0 to 2 for left, middle and right, 3 for
 * none, 64 to 67 for the wheel, plus 4, 8 and 16 for Shift, Alt and Ctrl and 32 for motion.
 * Tracking settles whether an event is reported; encoding settles how that number and the
 * one-based column and row are written.
 */
#include <VelkTerm/MouseEncoder.h>

#include <QByteArray>

#include <gtest/gtest.h>

using velk::term::KeyModifier;
using velk::term::KeyModifiers;
using velk::term::MouseButton;
using velk::term::MouseEncoder;
using velk::term::MouseEncoding;
using velk::term::MouseEvent;
using velk::term::MouseModes;
using velk::term::MouseTracking;

namespace {

constexpr KeyModifiers none;
constexpr KeyModifiers shift = KeyModifier::shift;
constexpr KeyModifiers alt = KeyModifier::alt;
constexpr KeyModifiers ctrl = KeyModifier::control;

constexpr auto press = MouseEvent::Action::press;
constexpr auto release = MouseEvent::Action::release;
constexpr auto motion = MouseEvent::Action::motion;

// Only presses count here, the wheel's included, and modifiers are dropped: Ctrl+Alt with the
// right button is still 2 + 32 = 34, '"'.
constexpr MouseModes x10{MouseTracking::presses, MouseEncoding::legacy};
// Legacy writes three bytes after ESC [ M, each offset by 32. A release is 3 + 32 = 35, '#',
// whichever button went up. Column index 222 gives 223 + 32 = 255; from 223 on a zero byte is
// expected.
constexpr MouseModes normal{MouseTracking::clicks, MouseEncoding::legacy};
// Motion counts only with a button held: left is 0 + 32 for motion + 32 offset = 64, '@'.
constexpr MouseModes drags{MouseTracking::drags, MouseEncoding::legacy};
constexpr MouseModes anyMotion{MouseTracking::motion, MouseEncoding::legacy};
// SGR writes decimal numbers without the offset and ends in M for a press or m for a release, so a
// release can keep its button: right is 2, not 3.
constexpr MouseModes sgr{MouseTracking::clicks, MouseEncoding::sgr};
constexpr MouseModes sgrX10{MouseTracking::presses, MouseEncoding::sgr};
constexpr MouseModes sgrDrags{MouseTracking::drags, MouseEncoding::sgr};
constexpr MouseModes sgrMotion{MouseTracking::motion, MouseEncoding::sgr};
// Offset values are written as UTF-8: column index 2014 gives 2015 + 32 = 2047, the largest
// two-byte character (DF BF), and index 2015 gives a zero byte.
constexpr MouseModes utf8{MouseTracking::clicks, MouseEncoding::utf8};
// Decimal like SGR, but with the offset on the button and a release that names none: 3 + 32 = 35.
constexpr MouseModes urxvt{MouseTracking::clicks, MouseEncoding::urxvt};
constexpr MouseModes urxvtMotion{MouseTracking::motion, MouseEncoding::urxvt};
// With tracking off the encoding has no effect: the expected result is empty.
constexpr MouseModes off{MouseTracking::none, MouseEncoding::sgr};

struct Case {
    const char* name;
    MouseEvent event;
    MouseModes modes;
    // A QByteArray made from a plain literal stops at the first zero byte, so expectations holding
    // one pass their length: 6 for ESC [ M and three bytes.
    QByteArray expected;
};

// Row 4, column 9 is the cell xterm reports as column 10, row 5.
constexpr MouseEvent at(MouseEvent::Action action, MouseButton button, KeyModifiers modifiers = {})
{
    // Indices are zero-based; in legacy form they become 10 + 32 = 42, '*', and 5 + 32 = 37, '%'.
    return {action, button, 4, 9, modifiers};
}

// What xterm sends (its default resources: Shift is its own, so it is reported only in
// combinations a program can still see).
const Case cases[] = {
    {"nothing without a mode", at(press, MouseButton::left), off, ""},
    {"left press", at(press, MouseButton::left), normal, "\x1b[M *%"},
    {"middle press", at(press, MouseButton::middle), normal, "\x1b[M!*%"},
    {"right press", at(press, MouseButton::right), normal, "\x1b[M\"*%"},
    {"release says no button", at(release, MouseButton::right), normal, "\x1b[M#*%"},
    {"Shift", at(press, MouseButton::left, shift), normal, "\x1b[M$*%"},
    {"Alt", at(press, MouseButton::left, alt), normal, "\x1b[M(*%"},
    {"Ctrl", at(press, MouseButton::left, ctrl), normal, "\x1b[M0*%"},
    {"Ctrl+Alt+Shift on the right button", at(press, MouseButton::right, ctrl | alt | shift), normal, "\x1b[M>*%"},
    {"Ctrl on a release", at(release, MouseButton::left, ctrl), normal, "\x1b[M3*%"},
    {"wheel up", at(press, MouseButton::wheelUp), normal, "\x1b[M`*%"},
    {"wheel down", at(press, MouseButton::wheelDown), normal, "\x1b[Ma*%"},
    {"wheel left", at(press, MouseButton::wheelLeft), normal, "\x1b[Mb*%"},
    {"wheel right", at(press, MouseButton::wheelRight), normal, "\x1b[Mc*%"},
    {"Ctrl+wheel down", at(press, MouseButton::wheelDown, ctrl), normal, "\x1b[Mq*%"},
    {"a wheel is never released", at(release, MouseButton::wheelUp), sgr, ""},
    {"motion is not reported by 1000", at(motion, MouseButton::left), normal, ""},
    {"X10 press", at(press, MouseButton::left), x10, "\x1b[M *%"},
    {"X10 drops modifiers", at(press, MouseButton::right, ctrl | alt), x10, "\x1b[M\"*%"},
    {"X10 has no releases", at(release, MouseButton::left), x10, ""},
    {"X10 wheel", at(press, MouseButton::wheelUp), x10, "\x1b[M`*%"},
    {"X10 in SGR form", at(press, MouseButton::left), sgrX10, "\x1b[<0;10;5M"},
    {"drag with the left button", at(motion, MouseButton::left), drags, "\x1b[M@*%"},
    {"drag with the right button and Ctrl", at(motion, MouseButton::right, ctrl), drags, "\x1b[MR*%"},
    {"1002 reports no motion without a button", at(motion, MouseButton::none), drags, ""},
    {"1003 reports motion without a button", at(motion, MouseButton::none), anyMotion, "\x1b[MC*%"},
    {"1003 reports drags too", at(motion, MouseButton::middle), anyMotion, "\x1b[MA*%"},
    {"SGR press", at(press, MouseButton::left), sgr, "\x1b[<0;10;5M"},
    {"SGR release names its button", at(release, MouseButton::right), sgr, "\x1b[<2;10;5m"},
    {"SGR Ctrl+middle release", at(release, MouseButton::middle, ctrl), sgr, "\x1b[<17;10;5m"},
    {"SGR wheel", at(press, MouseButton::wheelDown), sgr, "\x1b[<65;10;5M"},
    {"SGR drag", at(motion, MouseButton::left), sgrDrags, "\x1b[<32;10;5M"},
    {"SGR motion", at(motion, MouseButton::none, alt), sgrMotion, "\x1b[<43;10;5M"},
    {"SGR has no limit", {press, MouseButton::left, 2999, 4999, {}}, sgr, "\x1b[<0;5000;3000M"},
    {"urxvt press", at(press, MouseButton::left), urxvt, "\x1b[32;10;5M"},
    {"urxvt release", at(release, MouseButton::left), urxvt, "\x1b[35;10;5M"},
    {"urxvt wheel", at(press, MouseButton::wheelUp), urxvt, "\x1b[96;10;5M"},
    {"urxvt motion", at(motion, MouseButton::none), urxvtMotion, "\x1b[67;10;5M"},
    {"urxvt has no limit", {press, MouseButton::left, 2999, 4999, {}}, urxvt, "\x1b[32;5000;3000M"},
    {"the last column one byte holds", {press, MouseButton::left, 0, 222, {}}, normal, "\x1b[M \xff!"},
    {"past it, a zero byte", {press, MouseButton::left, 223, 223, {}}, normal, QByteArray("\x1b[M \0\0", 6)},
    {"UTF-8 below 128 is one byte", {press, MouseButton::left, 0, 94, {}}, utf8, "\x1b[M \x7f!"},
    {"UTF-8 from 128 is two bytes", {press, MouseButton::left, 95, 2014, {}}, utf8, "\x1b[M \xdf\xbf\xc2\x80"},
    {"UTF-8 past its limit, a zero byte", {press, MouseButton::left, 0, 2015, {}}, utf8, QByteArray("\x1b[M \0!", 6)},
    {"UTF-8 release", at(release, MouseButton::left), utf8, "\x1b[M#*%"},
};

} // namespace

TEST(MouseEncoder, EventsSendWhatXtermSends)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT lets the remaining rows run after a mismatch.
        EXPECT_EQ(MouseEncoder::encode(c.event, c.modes), c.expected);
    }
}
