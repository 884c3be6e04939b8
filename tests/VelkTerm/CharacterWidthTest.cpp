#include <VelkTerm/CharacterWidth.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

using velk::term::characterWidth;

namespace {

// Where the engine gives another width than glibc on purpose, and why.
struct Deliberate {
    char32_t first;
    char32_t last;
    const char* why;
};

constexpr Deliberate deliberate[] = {
    {0x0000, 0x0000, "NUL is a control: the parser acts on it and never asks its width"},
};

bool isDeliberate(char32_t c)
{
    for (const Deliberate& entry : deliberate) {
        if (c >= entry.first && c <= entry.last)
            return true;
    }
    return false;
}

std::string describe(char32_t first, char32_t last, int ours, int glibc)
{
    char text[64];
    std::snprintf(text, sizeof text, "U+%04X..U+%04X: %d, glibc %d", static_cast<unsigned>(first),
                  static_cast<unsigned>(last), ours, glibc);
    return text;
}

} // namespace

// Programs count columns with wcwidth: every character glibc gives a width must take as many cells
// here, or the cursor parts from where the program thinks it is. glibc has no width (-1) for
// controls, surrogates and what its Unicode tables do not assign yet, newer emoji among them: the
// screen must still place those, and gives them the width of their block.
TEST(CharacterWidth, EveryCharacterTakesTheCellsGlibcGivesIt)
{
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    std::vector<std::string> differences;
    char32_t runStart = 0;
    int runOurs = 0;
    int runGlibc = 0;
    bool inRun = false;
    for (char32_t c = 0; c <= 0x110000; ++c) {
        const int glibc = c <= 0x10FFFF ? ::wcwidth(static_cast<wchar_t>(c)) : -1;
        const int ours = c <= 0x10FFFF ? characterWidth(c) : -1;
        const bool differs = glibc >= 0 && ours != glibc && !isDeliberate(c);
        if (inRun && (!differs || ours != runOurs || glibc != runGlibc)) {
            differences.push_back(describe(runStart, c - 1, runOurs, runGlibc));
            inRun = false;
        }
        if (differs && !inRun) {
            runStart = c;
            runOurs = ours;
            runGlibc = glibc;
            inRun = true;
        }
    }
    EXPECT_EQ(differences, std::vector<std::string>{});
}
