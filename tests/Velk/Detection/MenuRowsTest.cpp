#include <Velk/Detection/MenuRows.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using velk::MenuRows;

namespace {

struct SelectionCase {
    const char* name;
    QStringList screen;
    // The row the arrow keys move from; none where the screen shows no such list.
    std::optional<qsizetype> selected;
};

void PrintTo(const SelectionCase& c, std::ostream* os)
{
    *os << c.name;
}

class RadioSelection : public testing::TestWithParam<SelectionCase> {};

TEST_P(RadioSelection, StandsWhereTheListShowsIt)
{
    const QStringList targets{u"staging"_s, u"production"_s, u"local"_s};
    EXPECT_EQ(MenuRows::radioSelection(GetParam().screen, targets), GetParam().selected);
}

INSTANTIATE_TEST_SUITE_P(Screens, RadioSelection,
    testing::Values(
        SelectionCase{"ABareListAtItsFilledCircle",
            {u"Pick a target:"_s, u"◯ staging"_s, u"◉ production"_s, u"◯ local"_s}, 1},
        SelectionCase{"ABoxedListAtItsPointer",
            {u"│ Pick a target:     │"_s, u"│ ❯ ◉ staging        │"_s, u"│   ◯ production     │"_s,
                u"│   ◯ local          │"_s, u"╰────────────────────╯"_s},
            0},
        // The arrow keys move the pointer; the filled circle is what was chosen before.
        SelectionCase{"APointerAwayFromTheFilledCircle",
            {u"│ Pick a target:     │"_s, u"│   ◉ staging        │"_s, u"│   ◯ production     │"_s,
                u"│ ❯ ◯ local          │"_s},
            2},
        SelectionCase{"OtherRows", {u"Pick a target:"_s, u"◉ staging"_s, u"◯ production"_s}, std::nullopt}),
    [](const testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

} // namespace
