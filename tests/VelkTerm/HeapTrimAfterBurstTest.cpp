/*
 * Counts calls to a trim callback to pin down when a heap trim runs: once after each flood of
 * output or a resize has gone quiet, and not for small output.
 */
#include <VelkTerm/HeapTrimAfterBurst.h>

#include <support/WaitUntil.h>

#include <gtest/gtest.h>

using velk::term::HeapTrimAfterBurst;
using namespace std::chrono_literals;

namespace {

constexpr auto quiet = 20ms;
constexpr qsizetype chunk = 16 * 1024;

} // namespace

TEST(HeapTrimAfterBurst, AFloodOfOutputIsTrimmedOnceItStops)
{
    int trims = 0;
    HeapTrimAfterBurst heap([&trims] { ++trims; }, quiet);
    // The second flood shows that a trim rearms the object: the count must go from 1 to 2.
    for (int flood = 1; flood <= 2; ++flood) {
        for (qsizetype sent = 0; sent < 2 * HeapTrimAfterBurst::burstBytes; sent += chunk)
            heap.outputArrived(chunk);
        // Nothing happens while output keeps coming (no event is handled in between here).
        EXPECT_EQ(trims, flood - 1);
        EXPECT_TRUE(velk::test::waitUntil([&] { return trims == flood; }));
    }
}

TEST(HeapTrimAfterBurst, AResizeIsTrimmedAfterAndSmallOutputIsNot)
{
    int trims = 0;
    HeapTrimAfterBurst heap([&trims] { ++trims; }, quiet);
    heap.outputArrived(HeapTrimAfterBurst::burstBytes / 2);
    // Five quiet periods, 100 ms, give a wrong trim time to show itself.
    EXPECT_FALSE(velk::test::waitUntil([&] { return trims > 0; }, 5 * quiet));
    heap.sizeChanged();
    EXPECT_TRUE(velk::test::waitUntil([&] { return trims == 1; }));
}
