/*
 * Checks the logic behind an icon picker: a query narrows a list of symbol names, and the model
 * reports what to show, how many matched and a note when the result is cut. The filter tests build
 * a model from a small list, set a query and read the results back, so setQuery() has to come
 * before the reads. Highlighting, keyboard steps and spoken names are static functions tested on
 * plain values, with no model state involved. One test reads the bundled symbol list itself.
 */
#include <Velk/Tabs/SFSymbolPickerModel.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// Gives stem0, stem1 and so on, so a test can tell from a name where it stood in the list.
QStringList numbered(const QString& stem, int count)
{
    QStringList names;
    for (int index = 0; index < count; ++index)
        names.append(stem + QString::number(index));
    return names;
}

TEST(SFSymbolPickerModel, FiltersByTrimmedLowerCaseSubstringInListOrder)
{
    SFSymbolPickerModel model({u"folder"_s, u"folder.badge.gearshape"_s, u"gearshape"_s, u"Globe"_s, u"globe"_s});
    // Tabs, spaces and no-break spaces at the ends are dropped and the query is lowered, but the
    // names are not: "Glo" becomes "glo", which "Globe" with its capital does not contain.
    const struct {
        QString query;
        QStringList shown;
    } cases[] = {
        {u""_s, {u"folder"_s, u"folder.badge.gearshape"_s, u"gearshape"_s, u"Globe"_s, u"globe"_s}},
        {u" \t\u00a0"_s, {u"folder"_s, u"folder.badge.gearshape"_s, u"gearshape"_s, u"Globe"_s, u"globe"_s}},
        {u"GEAR"_s, {u"folder.badge.gearshape"_s, u"gearshape"_s}},
        {u"\tgear "_s, {u"folder.badge.gearshape"_s, u"gearshape"_s}},
        // The names themselves are compared as stored.
        {u"Glo"_s, {u"globe"_s}},
        // A line break is not trimmed, so it matches nothing.
        {u"gear\n"_s, {}},
        {u"zzz"_s, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        // One model serves all the cases, so each query must filter the full list again and not
        // the previous result.
        model.setQuery(c.query);
        EXPECT_EQ(model.shown(), c.shown);
        EXPECT_EQ(model.note(), QString());
    }
}

TEST(SFSymbolPickerModel, ShowsAtMostSixHundredWithANoteOfTheFullCount)
{
    const struct {
        int count;
        qsizetype shown;
        QString note;
    } cases[] = {
        {600, 600, {}},
        {601, 600, u"Showing first 600 of 601 — refine the search to narrow down."_s},
        {2500, 600, u"Showing first 600 of 2500 — refine the search to narrow down."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // "other" has no "s" in it, so it must stay out of the count; a note built from the list's
        // size would say 602 instead of 601.
        SFSymbolPickerModel model(numbered(u"s"_s, c.count) + QStringList{u"other"_s});
        model.setQuery(u"s"_s);
        // The match count is taken before the cut to 600, while shown() is what remains after it.
        EXPECT_EQ(model.matchCount(), c.count);
        EXPECT_EQ(model.shown().size(), c.shown);
        EXPECT_EQ(model.shown().first(), u"s0"_s);
        EXPECT_EQ(model.note(), c.note);
    }
}

TEST(SFSymbolPickerModel, HighlightsNoIconOrTheChosenNameOnlyWhenShown)
{
    const QStringList shown{u"bolt"_s, u"star"_s};
    // -1 stands for the "No icon" cell ahead of the names, whereas nullopt means no cell is
    // highlighted because the chosen name is filtered out.
    EXPECT_EQ(SFSymbolPickerModel::currentCell(shown, std::nullopt), -1);
    EXPECT_EQ(SFSymbolPickerModel::currentCell(shown, u"star"_s), 1);
    EXPECT_EQ(SFSymbolPickerModel::currentCell(shown, u"leaf"_s), std::nullopt);
}

TEST(SFSymbolPickerModel, ArrowsMoveTheKeyboardsCellWithinTheGrid)
{
    using Step = SFSymbolPickerModel::Step;
    // 19 cells in rows of 8: the last row holds cells 16 to 18.
    struct Case {
        int from;
        Step step;
        int to;
    };
    // Left and right cross row ends, as from 7 to 8. Up and down move by 8 and stay put when that
    // leaves the grid: 10 + 8 = 18 is the last cell, but 11 + 8 = 19 is past it.
    for (const Case& c : {Case{0, Step::right, 1}, Case{7, Step::right, 8}, Case{8, Step::left, 7},
                          Case{0, Step::left, 0}, Case{18, Step::right, 18}, Case{3, Step::down, 11},
                          Case{11, Step::down, 11}, Case{10, Step::down, 18}, Case{11, Step::up, 3},
                          Case{3, Step::up, 3}, Case{12, Step::first, 0}, Case{2, Step::last, 18}}) {
        SCOPED_TRACE(testing::Message() << c.from << " step " << int(c.step));
        EXPECT_EQ(SFSymbolPickerModel::steppedCell(c.from, c.step, 19, 8), c.to);
    }
}

TEST(SFSymbolPickerModel, TheListIsTheBundledIconTableSortedByName)
{
    const QStringList& names = SFSymbolPickerModel::symbolList();
    EXPECT_TRUE(names.contains(u"terminal"_s));
    EXPECT_TRUE(names.contains(u"circle.slash"_s));
    // Uses QString's own ordering, which goes by character code and not by locale.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

} // namespace

TEST(SFSymbolPickerModel, ACellIsSpokenInWords)
{
    EXPECT_EQ(SFSymbolPickerModel::spokenName(std::nullopt), u"No icon"_s);
    // The dots become spaces, so that a screen reader reads separate words.
    EXPECT_EQ(SFSymbolPickerModel::spokenName(u"arrow.up.circle.fill"_s), u"arrow up circle fill"_s);
    EXPECT_EQ(SFSymbolPickerModel::spokenName(u"terminal"_s), u"terminal"_s);
}

} // namespace velk
