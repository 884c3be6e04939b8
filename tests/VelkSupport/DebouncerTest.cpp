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
