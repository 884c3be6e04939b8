/*
 * Pins down how a pull request is put into one column of a table, and how the column lists,
 * thresholds and texts behind that choice are read. The bucketing test builds each request from a
 * common baseline, changes only the fields a row is about, and compares the chosen column with the
 * expected one against a fixed clock. The remaining tests cover parsing column names, limiting the
 * two thresholds, and converting keys to and from text and JSON. The default column list is shared
 * by the bucketing and parsing tests, and its exact contents are asserted in the latter.
 */
#include "Printers.h"

#include <VelkYarrow/ChangesColumns.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk::yarrow;
using Key = ChangesColumnKey;

namespace {

// Handed to the bucketing through its options, so ages are exact to the second and the threshold
// rows cannot drift with the real time.
const QDateTime now(QDate(2025, 3, 10), QTime(12, 0), Qt::UTC);
// Durations are in seconds, the unit addSecs takes.
constexpr qint64 hour = 60 * 60;
constexpr qint64 day = 24 * hour;
// The thresholds the table's options use: new within 12 hours, stale after 5 days.
constexpr qint64 newLimit = 12 * hour;
constexpr qint64 staleLimit = 5 * day;

QDateTime ago(qint64 seconds)
{
    return now.addSecs(-seconds);
}

struct BucketCase {
    const char* name;
    BucketablePR pr;
    QList<Key> visible;
    Key expected;
};

const QList<Key> all = ChangesColumns::defaultVisibleColumns();

// The status is optional because an absent one and an empty one are separate cases. createdAt and
// updatedAt are not set here, so rows about the date fallbacks fill them in themselves.
BucketablePR pr(std::optional<QString> status)
{
    BucketablePR value;
    value.status = std::move(status);
    // Opened two days ago and active yesterday: neither new nor stale unless a case says otherwise.
    value.openedAt = ago(2 * day);
    value.lastEventAt = ago(day);
    return value;
}

// Takes the request by value, so the change is made to a copy and the rows stay independent of
// each other.
template <class F>
BucketablePR with(BucketablePR value, F change)
{
    change(value);
    return value;
}

TEST(ChangesColumns, BucketsByPriorityThresholdsAndVisibleColumns)
{
    // Merged wins over stale, stale over approved, and in review over new. A hidden column is
    // passed over: a merged request with only approved and stale visible finds neither merged nor
    // open, and lands in approved, the first visible one. The limits differ at the edge: an age of
    // exactly 12 hours (43200 s) is still new, while exactly 5 days (432000 s) idle is not yet
    // stale and 432001 s is.
    const BucketCase cases[] = {
        {"merged", pr(u"merged"_s), all, Key::merged},
        {"merged is never stale", with(pr(u"merged"_s), [](auto& p) { p.lastEventAt = ago(100 * day); }), all, Key::merged},
        {"merged hidden goes to open", pr(u"merged"_s), {Key::open, Key::stale}, Key::open},
        {"merged hidden, open hidden: first visible", pr(u"merged"_s), {Key::approved, Key::stale}, Key::approved},
        {"approved", pr(u"approved"_s), all, Key::approved},
        {"stale outranks approved", with(pr(u"approved"_s), [](auto& p) { p.lastEventAt = ago(6 * day); }), all, Key::stale},
        {"stale hidden keeps approved", with(pr(u"approved"_s), [](auto& p) { p.lastEventAt = ago(6 * day); }),
         {Key::approved, Key::open}, Key::approved},
        {"changes requested", pr(u"changes_requested"_s), all, Key::changesRequested},
        {"review state makes in review", with(pr(u"open"_s), [](auto& p) { p.latestReviewState = u"commented"_s; }), all, Key::inReview},
        {"empty review state does not", with(pr(u"open"_s), [](auto& p) { p.latestReviewState = u""_s; }), all, Key::open},
        {"requested reviewer outranks new",
         with(pr(u"open"_s), [](auto& p) { p.requestedReviewerCount = 1; p.openedAt = ago(hour); }), all, Key::inReview},
        {"in review hidden lets new show",
         with(pr(u"open"_s), [](auto& p) { p.requestedReviewerCount = 1; p.openedAt = ago(hour); }),
         {Key::new_, Key::open}, Key::new_},
        {"opened exactly at the new threshold", with(pr(u"open"_s), [](auto& p) { p.openedAt = ago(newLimit); }), all, Key::new_},
        {"opened a second past it", with(pr(u"open"_s), [](auto& p) { p.openedAt = ago(newLimit + 1); }), all, Key::open},
        {"opened in the future", with(pr(u"open"_s), [](auto& p) { p.openedAt = now.addSecs(hour); }), all, Key::new_},
        {"no opening date falls back to creation",
         with(pr(u"open"_s), [](auto& p) { p.openedAt.reset(); p.createdAt = ago(hour); }), all, Key::new_},
        {"idle exactly the stale threshold", with(pr(u"open"_s), [](auto& p) { p.lastEventAt = ago(staleLimit); }), all, Key::open},
        {"idle a second past it", with(pr(u"open"_s), [](auto& p) { p.lastEventAt = ago(staleLimit + 1); }), all, Key::stale},
        {"stale reads the update before the creation",
         with(pr(u"open"_s), [](auto& p) { p.lastEventAt.reset(); p.updatedAt = ago(day); p.createdAt = ago(30 * day); }),
         all, Key::open},
        {"stale falls back to the creation",
         with(pr(u"open"_s), [](auto& p) { p.lastEventAt.reset(); p.createdAt = ago(30 * day); }), all, Key::stale},
        {"no dates: neither new nor stale", with(pr(u"open"_s), [](auto& p) { p.openedAt.reset(); p.lastEventAt.reset(); }),
         all, Key::open},
        {"closed counts as open and can be stale", with(pr(u"closed"_s), [](auto& p) { p.lastEventAt = ago(9 * day); }),
         all, Key::stale},
        {"absent status counts as open", pr(std::nullopt), all, Key::open},
        {"empty status counts as open", pr(u""_s), all, Key::open},
        {"statuses match exactly", pr(u"Merged"_s), all, Key::open},
        {"no visible columns", pr(u"approved"_s), {}, Key::open},
        {"open with only approved and merged visible", pr(u"open"_s), {Key::approved, Key::merged}, Key::approved},
    };
    for (const auto& c : cases) {
        // Every row fails at the same EXPECT line, so the name is what tells them apart.
        SCOPED_TRACE(c.name);
        // 12 hours and 5 days are newLimit and staleLimit in other units; the boundary rows hold
        // only while both pairs agree.
        const BucketingOptions options{c.visible, 12, 5, now};
        EXPECT_EQ(ChangesColumns::bucket(c.pr, options), c.expected);
    }
}

TEST(ChangesColumns, ReadsTheServiceColumnList)
{
    // Unknown names and repeats are dropped and the given order is kept, here merged before open,
    // the reverse of the default order.
    EXPECT_EQ(ChangesColumns::columns({u"merged"_s, u"bogus"_s, u"open"_s, u"merged"_s}),
              (QList<Key>{Key::merged, Key::open}));
    // Names match by case, so "New" is dropped although "new" is a column.
    EXPECT_EQ(ChangesColumns::columns({u"in_review"_s, u"New"_s}), QList<Key>{Key::inReview});
    // With no recognised name left, the defaults apply rather than an empty table.
    EXPECT_EQ(ChangesColumns::columns({u"bogus"_s}), all);
    EXPECT_EQ(ChangesColumns::columns({}), all);
    // Spelled out because the two checks above compare with whatever defaultVisibleColumns()
    // returns. The order counts too, as bucketing can fall back to the first visible column.
    EXPECT_EQ(all, (QList<Key>{Key::new_, Key::open, Key::inReview, Key::changesRequested, Key::approved,
                               Key::stale, Key::merged}));
}

TEST(ChangesColumns, ClampsThresholds)
{
    // Hours are held within 1 to 336 (14 days) and days within 1 to 365; zero and negative values
    // rise to 1.
    EXPECT_EQ(ChangesColumns::clampNewHours(0), 1);
    EXPECT_EQ(ChangesColumns::clampNewHours(-5), 1);
    EXPECT_EQ(ChangesColumns::clampNewHours(12), 12);
    EXPECT_EQ(ChangesColumns::clampNewHours(500), 336);
    EXPECT_EQ(ChangesColumns::clampStaleDays(0), 1);
    EXPECT_EQ(ChangesColumns::clampStaleDays(1000), 365);
    EXPECT_EQ(ChangesColumns::defaultNewHours, 12);
    EXPECT_EQ(ChangesColumns::defaultStaleDays, 5);
}

TEST(ChangesColumns, KeysAndTextsOfEveryColumn)
{
    const struct {
        Key key;
        QString raw, label, shortLabel, emptyText;
    } cases[] = {
        {Key::new_, u"new"_s, u"New"_s, u"New"_s, u"No new PRs"_s},
        {Key::open, u"open"_s, u"Open"_s, u"Open"_s, u"No open PRs"_s},
        {Key::inReview, u"in_review"_s, u"In Review"_s, u"Review"_s, u"No PRs in review"_s},
        {Key::changesRequested, u"changes_requested"_s, u"Changes Requested"_s, u"Changes"_s,
         u"No PRs with changes requested"_s},
        {Key::approved, u"approved"_s, u"Approved"_s, u"Approved"_s, u"No approved PRs"_s},
        {Key::stale, u"stale"_s, u"Stale"_s, u"Stale"_s, u"No stale PRs"_s},
        {Key::merged, u"merged"_s, u"Merged"_s, u"Merged"_s, u"No merged PRs"_s},
    };
    // With the seven distinct keys looked up below, this size leaves no room for a column whose
    // texts go unchecked.
    ASSERT_EQ(ChangesColumns::meta().size(), 7u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw.toStdString());
        EXPECT_EQ(toString(c.key), c.raw);
        // The parser returns an optional, so an unrecognised text compares unequal and fails the
        // row.
        EXPECT_EQ(changesColumnKeyFromString(c.raw), c.key);
        // The entry repeats its own key, so this also catches one filed under the wrong column.
        EXPECT_EQ(ChangesColumns::meta().at(c.key), (ChangesColumnMeta{c.key, c.label, c.shortLabel, c.emptyText}));
    }
    EXPECT_FALSE(changesColumnKeyFromString(u"In_Review").has_value());
    // JSON carries the raw text "in_review", not the enumerator's spelling.
    EXPECT_FALSE(readJson<Key>(QJsonValue(u"inReview"_s)).has_value());
    EXPECT_EQ(readJson<Key>(toJson(Key::changesRequested)).value(), Key::changesRequested);
}

} // namespace
