/*
 * Checks the application cursor key and keypad modes that Emulator reports after a program's
 * output. Each case is fed whole to one emulator and byte by byte to another, and both must end in
 * the expected KeyboardModes, so the result can't depend on where a read ends.
 */
#include <VelkTerm/Emulator.h>

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

using velk::term::KeyboardModes;
using velk::term::Emulator;

namespace {

struct Case {
    const char* name;
    QByteArray output;
    KeyboardModes expected;
};

// Numbers must match as a whole and with their "?": ?12 and ?1000 begin with a 1 but are other
// modes, and so is a plain 1.
const Case cases[] = {
    {"nothing set", "plain text \x1b[1m\x1b[?25h", {}},
    {"cursor keys set", "\x1b[?1h", {.applicationCursorKeys = true}},
    {"cursor keys set and reset", "\x1b[?1h\x1b[?1l", {}},
    {"cursor keys among other private modes", "\x1b[?1049;1;2004h", {.applicationCursorKeys = true}},
    {"a longer number is another mode", "\x1b[?12h\x1b[?1000h\x1b[1h", {}},
    {"keypad set", "\x1b=", {.applicationKeypad = true}},
    {"keypad set and reset", "\x1b=\x1b>", {}},
    {"both, as a pager asks for them", "\x1b[?1h\x1b=", {.applicationCursorKeys = true, .applicationKeypad = true}},
    {"full reset", "\x1b[?1h\x1b=\x1b" "c", {}},
    {"soft reset", "\x1b[?1h\x1b=\x1b[!p", {}},
    {"after a title ended by BEL", "\x1b]0;t\a\x1b=", {.applicationKeypad = true}},
    {"after a title ended by ST", "\x1b]2;x\x1b\\\x1b[?1h", {.applicationCursorKeys = true}},
};

} // namespace

TEST(Emulator, FollowsTheKeyboardModesInAnyChunking)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Emulator whole(5, 20);
        whole.feed(c.output);
        EXPECT_EQ(whole.keyboardModes(), c.expected);
        Emulator byteByByte(5, 20);
        for (const char byte : c.output)
            byteByByte.feed(QByteArrayView(&byte, 1));
        EXPECT_EQ(byteByByte.keyboardModes(), c.expected);
    }
}
