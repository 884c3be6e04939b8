// Where the rows of a long list lie while only some were measured.
#include <Velk/Yarrow/Changes/RowExtents.h>

#include <gtest/gtest.h>

namespace velk {
namespace {

TEST(RowExtents, UnmeasuredRowsTakeTheFirstGuessThenTheMeanOfTheMeasuredOnes)
{
    RowExtents rows(10, 100);
    rows.reset(1000);
    EXPECT_EQ(rows.total(), 1000 * 100 + 999 * 10) << "every row counts from the start";

    rows.setMeasured(0, 80);
    rows.setMeasured(1, 160);
    EXPECT_EQ(rows.height(0), 80);
    EXPECT_EQ(rows.height(1), 160);
    EXPECT_EQ(rows.height(2), 120);
    EXPECT_EQ(rows.top(2), 80 + 10 + 160 + 10);
    EXPECT_EQ(rows.total(), 80 + 160 + 998 * 120 + 999 * 10);

    // Measured again, a row replaces its height in the mean.
    rows.setMeasured(1, 80);
    EXPECT_EQ(rows.height(500), 80);
    EXPECT_EQ(rows.total(), 1000 * 80 + 999 * 10);

    rows.reset(3);
    EXPECT_FALSE(rows.isMeasured(0));
    EXPECT_EQ(rows.total(), 3 * 100 + 2 * 10);
    rows.reset(0);
    EXPECT_EQ(rows.total(), 0);
}

TEST(RowExtents, EachPlaceFindsTheRowOrGapThatCoversIt)
{
    RowExtents rows(10, 100);
    rows.reset(3);
    rows.setMeasured(0, 100);
    rows.setMeasured(1, 50);
    // Rows at 0-99, 110-159 and, with the mean of 75, 170-244, each followed by its gap.
    const struct {
        int y;
        qsizetype row;
    } cases[] = {{-500, 0}, {0, 0}, {99, 0}, {105, 0}, {110, 1}, {169, 1}, {170, 2}, {244, 2}, {100000, 2}};
    for (const auto& place : cases)
        EXPECT_EQ(rows.indexAt(place.y), place.row) << place.y;
    EXPECT_EQ(rows.top(3), 170 + 75 + 10);
}

} // namespace
} // namespace velk
