/*
 * Gives screens of terminal text to the MenuRows functions that find where a menu's cursor stands.
 * radioSelection looks for a list of known targets and gives the row, while pointerRows finds a
 * numbered list by its pointer and also gives the options and the first screen line. Both see
 * through box borders and give nullopt where the screen shows no such list.
 */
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
    // The screen has to list these three; "OtherRows" lacks "local" and so gives nullopt, although
    // it has a filled circle.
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

struct PointerCase {
    const char* name;
    QStringList screen;
    // The row the pointer stands on, from 0; none where the screen shows no pointer menu.
    std::optional<qsizetype> selected;
};

void PrintTo(const PointerCase& c, std::ostream* os)
{
    *os << c.name;
}

class PointerRows : public testing::TestWithParam<PointerCase> {};

TEST_P(PointerRows, StandWhereThePointerIs)
{
    const std::optional<MenuRows::PointerRows> rows = MenuRows::pointerRows(GetParam().screen);
    // Stops the case when only one side has a menu, so that the dereferences below are reached
    // with both values present.
    ASSERT_EQ(rows.has_value(), GetParam().selected.has_value());
    if (!rows)
        return;
    EXPECT_EQ(rows->selected, *GetParam().selected);
    // The same options are expected from each screen with a menu, so descriptions, borders and
    // pointers must not leak into them.
    EXPECT_EQ(rows->options, (QStringList{u"1. PostgreSQL"_s, u"2. SQLite"_s, u"3. MongoDB"_s}));
    EXPECT_EQ(MenuRows::rowText(GetParam().screen.at(rows->first)), u"1. PostgreSQL"_s);
}

INSTANTIATE_TEST_SUITE_P(Screens, PointerRows,
    testing::Values(
        PointerCase{"DescriptionsBetweenTheRows",
            {u"Which database?"_s, u"  1. PostgreSQL"_s, u"     Relational"_s, u"  2. SQLite"_s, u"     One file"_s,
                u"❯ 3. MongoDB"_s, u"     Documents"_s, u"Enter to select"_s},
            2},
        PointerCase{"InABox",
            {u"│ Which database?  │"_s, u"│   1. PostgreSQL  │"_s, u"│ › 2. SQLite      │"_s, u"│   3. MongoDB     │"_s,
                u"╰──────────────────╯"_s},
            1},
        // ">" quotes and "→" marks the step a plan is on.
        PointerCase{"AQuotedRow", {u"> 1. PostgreSQL"_s, u"  2. SQLite"_s, u"  3. MongoDB"_s}, std::nullopt},
        PointerCase{"AnArrowOnAStep", {u"  1. PostgreSQL"_s, u"→ 2. SQLite"_s, u"  3. MongoDB"_s}, std::nullopt}),
    [](const testing::TestParamInfo<PointerCase>& info) { return std::string(info.param.name); });

} // namespace
