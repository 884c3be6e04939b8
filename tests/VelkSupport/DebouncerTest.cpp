#include <VelkSupport/Debouncer.h>

#include <support/WaitUntil.h>

#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(Debouncer, ABurstRunsTheLastActionOnce)
{
    velk::Debouncer debouncer(30ms);
    std::vector<int> runs;
    for (int i = 0; i < 10; ++i)
        debouncer.schedule([&runs, i] { runs.push_back(i); });
    EXPECT_TRUE(debouncer.isPending());
    ASSERT_TRUE(velk::test::waitUntil([&] { return !debouncer.isPending(); }));
    QTest::qWait(60);
    EXPECT_EQ(runs, std::vector<int>{9});
}

TEST(Debouncer, CancelDropsAndFireNowRunsThePendingAction)
{
    velk::Debouncer debouncer(10s);
    int runs = 0;
    debouncer.schedule([&] { ++runs; });
    debouncer.cancel();
    debouncer.fireNow();
    EXPECT_EQ(runs, 0);
    debouncer.schedule([&] { ++runs; });
    debouncer.fireNow();
    debouncer.fireNow();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(debouncer.isPending());
}

// Calls that keep coming more often than the delay would hold a plain debounce off for as long as they
// come; within the delay, the action runs while they still come, with the last one given.
TEST(Debouncer, WithinTheDelayABurstThatGoesOnStillRuns)
{
    velk::Debouncer debouncer(100ms);
    std::vector<int> runs;
    for (int i = 0; i < 200 && runs.empty(); ++i) {
        debouncer.scheduleWithinDelay([&runs, i] { runs.push_back(i); });
        QTest::qWait(20);
    }
    EXPECT_EQ(runs.size(), 1u) << "the burst went on for 4 s without a run";
}
