/*
 * Checks the rules for which card stays current while the list of waiting sessions changes. The
 * selection remembers a session id, and the caller passes the present list to each call that needs
 * a position. appear() picks the first id, move() steps from the current one, and
 * waitingCountChanged() corrects the choice after the list has grown or shrunk.
 */
#include <Velk/Triage/TriageSelection.h>

#include <gtest/gtest.h>

namespace velk {
namespace {

QList<QUuid> makeIds(int n)
{
    QList<QUuid> ids;
    for (int i = 0; i < n; ++i)
        ids.append(QUuid::createUuid());
    return ids;
}

TEST(TriageSelection, AppearingShowsTheOldestAndMovingWrapsAtBothEnds)
{
    const QList<QUuid> ids = makeIds(3);
    TriageSelection selection;
    // The index is 0 even before appear() has chosen a card.
    EXPECT_EQ(selection.currentIndex(ids), 0);
    selection.appear(ids);
    EXPECT_EQ(selection.currentSessionId(), ids.at(0));

    // The steps build on each other from index 0: back wraps to 2, onward wraps to 0, and so on.
    // Each index is checked together with the id it stands for.
    const struct {
        int by;
        int expected;
    } steps[] = {{-1, 2}, {+1, 0}, {+1, 1}, {+1, 2}, {+1, 0}, {-1, 2}, {-1, 1}};
    for (const auto& step : steps) {
        selection.move(step.by, ids);
        EXPECT_EQ(selection.currentIndex(ids), step.expected) << step.by;
        EXPECT_EQ(selection.currentSessionId(), ids.at(step.expected));
    }
}

TEST(TriageSelection, OneCardStaysShownAndNoCardLeavesNothingCurrent)
{
    const QList<QUuid> one = makeIds(1);
    TriageSelection selection;
    selection.appear(one);
    selection.move(+1, one);
    EXPECT_EQ(selection.currentIndex(one), 0);
    selection.move(-1, one);
    EXPECT_EQ(selection.currentSessionId(), one.at(0));

    TriageSelection empty;
    empty.appear({});
    empty.move(+1, {});
    // With no cards the index still reads 0, so only the missing id tells an empty list from a
    // first card.
    EXPECT_EQ(empty.currentSessionId(), std::nullopt);
    EXPECT_EQ(empty.currentIndex({}), 0);
}

TEST(TriageSelection, AnsweringTheThirdOfFiveShowsTheOldestNotTheFourth)
{
    QList<QUuid> ids = makeIds(5);
    TriageSelection selection;
    selection.appear(ids);
    selection.move(+1, ids);
    selection.move(+1, ids);
    ASSERT_EQ(selection.currentIndex(ids), 2);

    // The fourth card moves up into index 2, so a selection that kept its index would show that
    // one.
    ids.removeAt(2);
    selection.waitingCountChanged(ids);
    EXPECT_EQ(selection.currentSessionId(), ids.at(0));
    EXPECT_EQ(selection.currentIndex(ids), 0);

    ids = {};
    selection.waitingCountChanged(ids);
    EXPECT_EQ(selection.currentSessionId(), std::nullopt);
}

TEST(TriageSelection, ANewWaitingSessionKeepsTheShownCard)
{
    QList<QUuid> ids = makeIds(2);
    TriageSelection selection;
    selection.appear(ids);
    selection.move(+1, ids);
    // A copy, because the prepend shifts the shown id from index 1 to 2.
    const QUuid shown = ids.at(1);
    ids.prepend(QUuid::createUuid()); // raised without a time: listed first
    selection.waitingCountChanged(ids);
    EXPECT_EQ(selection.currentSessionId(), shown);
    EXPECT_EQ(selection.currentIndex(ids), 2);
}

TEST(TriageSelection, AStaleSelectionShowsTheFirstCardAndMovesFromIt)
{
    QList<QUuid> ids = makeIds(3);
    TriageSelection selection;
    selection.appear(ids);
    selection.move(+1, ids);
    // The shown session stops waiting while another starts: the count is unchanged, so nothing corrects it.
    ids[1] = QUuid::createUuid();
    // The remembered id is no longer in the list, which counts as index 0. One step on therefore
    // lands on index 1, the replacement, rather than on index 2.
    EXPECT_EQ(selection.currentIndex(ids), 0);
    selection.move(+1, ids);
    EXPECT_EQ(selection.currentSessionId(), ids.at(1));
}

} // namespace
} // namespace velk
