#include <VelkTerm/TerminalPalette.h>

#include <gtest/gtest.h>

using velk::term::TerminalPalette;

TEST(TerminalPalette, TheOutlineCaretStandsOutOnEveryBackground)
{
    enum class Expected { cursor, cursorText };
    struct Case {
        const char* name;
        TerminalPalette palette;
        QColor background;
        Expected expected;
    };
    const TerminalPalette dark = TerminalPalette::dark();
    const TerminalPalette light = TerminalPalette::light();
    const Case cases[] = {
        {"dark screen", dark, dark.background, Expected::cursor},
        {"light screen", light, light.background, Expected::cursor},
        // Screen-wide reverse video and a cell with reversed colours both put the default text
        // colour, which the caret has, under it.
        {"dark reverse video", dark.reversed(), dark.reversed().background, Expected::cursorText},
        {"light reverse video", light.reversed(), light.reversed().background, Expected::cursorText},
        {"dark reversed cell", dark, dark.foreground, Expected::cursorText},
        {"light reversed cell", light, light.foreground, Expected::cursorText},
        {"dark on a near-white cell", dark, dark.named[15], Expected::cursorText},
        {"dark on a red cell", dark, dark.named[1], Expected::cursor},
        {"light on a blue cell", light, light.named[4], Expected::cursor},
        {"see-through background", dark, QColor(Qt::transparent), Expected::cursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor expected = c.expected == Expected::cursor ? c.palette.cursor : c.palette.cursorText;
        EXPECT_EQ(c.palette.outlineCaretColor(c.background), expected);
    }
}
