/*
 * Checks the drawer model's static functions on plain values, with no window, store or server. The
 * current time is passed in as `now`, so results depend on the arguments alone. The first two
 * tests walk tables of inputs and expected texts, and the last one groups notifications by the
 * calendar day in the time zone that `now` carries.
 */
#include <Velk/Yarrow/Notifications/NotificationsDrawerModel.h>

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using Model = NotificationsDrawerModel;

TEST(NotificationsDrawerModel, AgesAreWholeUnitsWithoutMonths)
{
    const QDateTime now(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC);
    // The cases sit on both sides of a change of unit: 59 s is still just now, 60 s is 1m. A
    // negative age is a creation time after now, here by an hour, and must not show as a negative
    // number.
    const struct {
        qint64 secondsAgo;
        QString text;
    } cases[] = {
        {30, u"just now"_s},
        {-3600, u"just now"_s},
        {59, u"just now"_s},
        {60, u"1m ago"_s},
        {59 * 60 + 59, u"59m ago"_s},
        {3600, u"1h ago"_s},
        {23 * 3600 + 59 * 60, u"23h ago"_s},
        {86400, u"1d ago"_s},
        {400 * 86400, u"400d ago"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Model::ageText(now.addSecs(-c.secondsAgo), now), c.text) << c.secondsAgo;
}

TEST(NotificationsDrawerModel, TriggerSymbolsMatchExactly)
{
    // A bare pr_ is enough for the pull symbol, but letter case and a trailing space are not
    // forgiven: those fall back to the bell, as the empty trigger does.
    const struct {
        QString trigger;
        QString symbol;
    } cases[] = {
        {u"pr_merged"_s, u"arrow.triangle.pull"_s},
        {u"pr_"_s, u"arrow.triangle.pull"_s},
        {u"PR_MERGED"_s, u"bell"_s},
        {u"feature_status_changed"_s, u"circle.dotted"_s},
        {u"spec_updated"_s, u"doc.text"_s},
        {u"spec_archived"_s, u"doc.text"_s},
        {u"standup_generated"_s, u"newspaper"_s},
        {u"comment_posted"_s, u"bubble.left"_s},
        {u""_s, u"bell"_s},
        {u"spec_updated "_s, u"bell"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Model::symbolName(c.trigger), c.symbol) << c.trigger.toStdString();
}

TEST(NotificationsDrawerModel, SectionsFollowTheLocalCalendarDayAcrossMidnight)
{
    // Berlin is an hour ahead of UTC in winter: 23:59 local yesterday is 22:59 UTC.
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    // In UTC this is 23:05 on January 14, the same date as the 22:59 of the notification just
    // before midnight, so grouping by UTC dates would call that one Today.
    const QDateTime now(QDate(2026, 1, 15), QTime(0, 5), berlin);
    auto at = [&](QDate date, QTime time, int index) {
        yarrow::YarrowNotification notification;
        notification.id = QUuid::createUuid();
        notification.title = QString::number(index);
        notification.createdAt = QDateTime(date, time, berlin).toUTC();
        return notification;
    };
    const auto justAfterMidnight = at(QDate(2026, 1, 15), QTime(0, 1), 1);
    const auto justBeforeMidnight = at(QDate(2026, 1, 14), QTime(23, 59), 2);
    // This is 24 hours and 6 minutes before now, yet two calendar days back, so it belongs to
    // Earlier and not to Yesterday.
    const auto twoDaysBack = at(QDate(2026, 1, 13), QTime(23, 59), 3);
    const auto longAgo = at(QDate(2024, 6, 1), QTime(12, 0), 4);
    const auto alsoToday = at(QDate(2026, 1, 15), QTime(0, 0), 5);

    const QList<Model::Section> sections =
        Model::grouped({longAgo, justBeforeMidnight, justAfterMidnight, twoDaysBack, alsoToday}, now);
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0], (Model::Section{u"Today"_s, {justAfterMidnight, alsoToday}}));
    EXPECT_EQ(sections[1], (Model::Section{u"Yesterday"_s, {justBeforeMidnight}}));
    EXPECT_EQ(sections[2], (Model::Section{u"Earlier"_s, {longAgo, twoDaysBack}})) << "the store's order is kept";

    const QList<Model::Section> onlyEarlier = Model::grouped({longAgo}, now);
    ASSERT_EQ(onlyEarlier.size(), 1) << "empty sections are left out";
    EXPECT_EQ(onlyEarlier[0].title, u"Earlier"_s);
}

} // namespace
} // namespace velk
