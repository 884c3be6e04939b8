/*
 * Checks how ChangesGridPresenter turns the model's pull requests and view settings into columns,
 * and how its own clock moves pull requests between them. Time comes from the board's clock
 * variable, which the tests set by hand; the presenter reads it on a timer. That timer should run
 * only while the grid is active and shows a column whose content depends on time.
 */
#include "ChangesTestBoard.h"

#include <Velk/Yarrow/Changes/ChangesGridPresenter.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk {
namespace {

using yarrow::ChangesColumnKey;
using PR = test::ChangesTestBoard::PR;

class ChangesGridPresenterTest : public ::testing::Test, public test::ChangesTestBoard {
protected:
    QList<ChangesColumnKey> keys() const
    {
        QList<ChangesColumnKey> list;
        for (const auto& column : grid.columns())
            list.append(column.meta.key);
        return list;
    }
    // Returns -1 for a column that is not shown, so that waiting for a count of 0 cannot succeed
    // merely because the column is gone.
    qsizetype count(ChangesColumnKey key) const
    {
        for (const auto& column : grid.columns())
            if (column.meta.key == key)
                return column.items.size();
        return -1;
    }

    // A 10 ms interval lets the short waits below span several ticks.
    ChangesGridPresenter grid{*model, 10ms};
};

TEST_F(ChangesGridPresenterTest, ColumnsFollowTheSettingsOrder)
{
    serve({PR{.number = 1, .status = u"merged"_s}});
    // The unknown "bogus" and the second "merged" are dropped; the remaining keys keep the order
    // of the settings.
    serveSettings({u"merged"_s, u"open"_s, u"bogus"_s, u"merged"_s, u"new"_s});
    refresh(true);
    EXPECT_EQ(keys(), (QList<ChangesColumnKey>{ChangesColumnKey::merged, ChangesColumnKey::open, ChangesColumnKey::new_}));
    EXPECT_EQ(grid.columns().first().meta.label, u"Merged"_s);
    EXPECT_EQ(count(ChangesColumnKey::merged), 1);
    EXPECT_TRUE(grid.columns().first().showRepo);
    model->setActiveRepo(u"web"_s);
    EXPECT_FALSE(grid.columns().first().showRepo) << "cards drop the repository while one is chosen";
}

TEST_F(ChangesGridPresenterTest, TheClockRunsOnlyWithNewOrStaleShownAndWhileActive)
{
    serveSettings({u"open"_s, u"merged"_s});
    refresh(true);
    grid.setActive(true);
    EXPECT_FALSE(grid.clockRunning());
    const QDateTime before = grid.bucketNow();
    // Time moves on an hour and the wait is three intervals long, so a timer running by mistake
    // would change bucketNow().
    clock = clock.addSecs(3600);
    QTest::qWait(30);
    EXPECT_EQ(grid.bucketNow(), before) << "no clock, no new time";

    server.route("PUT", "/api/cli/changes/view-settings",
                 test::ChangesTestBoard::Reply::json(200, yarrow::test::viewSettingsBody({u"new"_s}, 12, 5)));
    // Saving the New column changes the settings while the grid is already active, so the clock
    // has to start from the model's change and not only from setActive().
    QCoro::waitFor(model->saveViewSettings(*model->loadedProduct(), QList<ChangesColumnKey>{ChangesColumnKey::new_},
                                           std::nullopt, std::nullopt));
    EXPECT_TRUE(grid.clockRunning());
    EXPECT_EQ(grid.bucketNow(), clock) << "a clock that starts reads the time at once";
    grid.setActive(false);
    EXPECT_FALSE(grid.clockRunning()) << "stops when the grid is off screen";
}

TEST_F(ChangesGridPresenterTest, MovingTheTimeMovesAPullRequestOutOfNewWithoutAReload)
{
    // With a 12-hour limit, a pull request opened 11 hours ago is new. Moving the clock by 3601 s
    // makes it 12 hours and 1 second old, which sends it to Open.
    serve({PR{.number = 1, .openedAt = clock.addSecs(-11 * 3600), .lastEventAt = clock}});
    serveSettings({u"new"_s, u"open"_s}, 12, 5);
    refresh(true);
    grid.setActive(true);
    ASSERT_EQ(count(ChangesColumnKey::new_), 1);
    const qsizetype loads = changesRequests();
    clock = clock.addSecs(3600 + 1);
    ASSERT_TRUE(test::waitUntil([&] { return count(ChangesColumnKey::new_) == 0; }));
    EXPECT_EQ(count(ChangesColumnKey::open), 1);
    // An unchanged request count shows that the move came from sorting the loaded list again.
    EXPECT_EQ(changesRequests(), loads);
}

} // namespace
} // namespace velk
