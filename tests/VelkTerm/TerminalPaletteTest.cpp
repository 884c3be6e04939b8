/*
 * Checks the colour choices of the dark and light terminal palettes against tables of cases,
 * without drawing anything. The first test asks a palette for the caret outline's colour over a
 * given background and compares it with one of the palette's two caret colours. The second looks
 * up pairs of palette colours and measures their contrast with a local helper. Neither test stops
 * at the first failure, and the trace names the row at fault.
 */
#include <VelkTerm/TerminalPalette.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

using velk::term::TerminalPalette;

TEST(TerminalPalette, TheOutlineCaretStandsOutOnEveryBackground)
{
    enum class Expected { cursor, cursorText };
    struct Case {
        const char* name;
        TerminalPalette palette;
        QColor background;
        // Names a role rather than a colour, so one table serves both looks; the loop resolves it
        // in the case's own palette, which for the reverse video rows is the reversed one.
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
        {"light on a cyan cell", light, light.named[6], Expected::cursor},
        {"light on a dark blue cell", light, light.named[4], Expected::cursorText},
        {"see-through background", dark, QColor(Qt::transparent), Expected::cursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor expected = c.expected == Expected::cursor ? c.palette.cursor : c.palette.cursorText;
        EXPECT_EQ(c.palette.outlineCaretColor(c.background), expected);
    }
}

namespace {

// WCAG 2 contrast ratio of two opaque colours.
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& color) {
        // Undoes the sRGB transfer curve, since luminance is a weighted sum of linear light, not
        // of stored channel values.
        const auto linear = [](double channel) {
            return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
    };
    const double first = luminance(a);
    const double second = luminance(b);
    // Putting the lighter colour on top makes the argument order irrelevant. The 0.05 terms keep
    // black from dividing by zero: white and black give 1.05 / 0.05 = 21, equal colours give 1.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

} // namespace

// The colour pairs two common full-screen programs draw with by default stay readable in both looks.
TEST(TerminalPalette, TheColourPairsOfFileManagersAndProcessViewersAreReadable)
{
    // Lies outside the palette's indices, as 0 is a real colour.
    constexpr int defaultColor = -1;
    struct Pair {
        const char* name;
        int foreground;
        int background;
    };
    const Pair pairs[] = {
        {"file panel", 7, 4},
        {"directory in a panel", 15, 4},
        {"executable in a panel", 10, 4},
        {"marked file", 11, 4},
        {"selected file, menu and key bar", 0, 6},
        {"dialog", 0, 7},
        {"key number", 7, 0},
        {"column header", 0, 2},
        {"function key", 7, defaultColor},
        {"load average", 15, defaultColor},
        {"meter text", 6, defaultColor},
        {"program name", 14, defaultColor},
        {"thread and normal meter", 2, defaultColor},
        {"running tasks", 10, defaultColor},
        {"kernel meter", 1, defaultColor},
        {"low-priority meter", 4, defaultColor},
        {"cache meter", 3, defaultColor},
        {"shadowed process", 8, defaultColor},
        {"large number", 9, defaultColor},
    };
    // The first element fixes the list's type, which the second, a bare braced pair, needs.
    for (const auto& [look, palette] : {std::pair{"dark", TerminalPalette::dark()}, {"light", TerminalPalette::light()}}) {
        for (const Pair& pair : pairs) {
            SCOPED_TRACE(std::string(look) + ": " + pair.name);
            // The default must be caught before the cast, which would turn -1 into a huge index.
            const auto color = [&](int index, const QColor& fallback) {
                return index == defaultColor ? fallback : palette.named[static_cast<size_t>(index)];
            };
            // WCAG 2 asks 3:1 of large text and 4.5:1 of normal text; this holds pairs to the
            // lower bound.
            EXPECT_GE(contrast(color(pair.foreground, palette.foreground), color(pair.background, palette.background)), 3.0);
        }
    }
}
