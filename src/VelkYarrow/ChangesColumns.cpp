/*
 * Sorts pull requests into board columns and converts column keys to and from the texts used in
 * JSON. For each request, bucket() first reduces the free-form status to one of four values, then
 * tries the visible columns in a fixed priority and takes the first whose rule holds. The display
 * order matters only for the final fallback. The key's numeric value indexes the text table, so
 * the enum, the list of all keys and that table must keep the same order. Nothing is modified
 * between calls; the only static data is constant.
 */
#include "ChangesColumns.h"

#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace velk::yarrow {

namespace {

// Indexed by the numeric value of ChangesColumnKey, so the entries must follow the enum's order.
// The array size comes from allChangesColumnKeys: one text too many fails to compile, while one
// too few leaves a null pointer at the end.
constexpr std::array<const char16_t*, allChangesColumnKeys.size()> rawValues{
    u"new", u"open", u"in_review", u"changes_requested", u"approved", u"stale", u"merged",
};

// The order columns are tried in: staleness outranks approval, requested changes, review and newness,
// and review outranks newness.
constexpr std::array bucketPriority{
    ChangesColumnKey::merged,           ChangesColumnKey::stale,    ChangesColumnKey::approved,
    ChangesColumnKey::changesRequested, ChangesColumnKey::inReview, ChangesColumnKey::new_,
    ChangesColumnKey::open,
};

// Every status the service sends reduces to one of these four; anything unknown counts as open.
QString boardStatus(const std::optional<QString>& status)
{
    // A status such as "in_review" also ends up as open; the review column is decided later from
    // the review state and the reviewer count.
    if (status && (*status == u"changes_requested"_s || *status == u"approved"_s || *status == u"merged"_s))
        return *status;
    return u"open"_s;
}

// Positive for an instant before `now` and negative for one after it, so a date in the future
// counts as very young.
double ageInSeconds(const QDateTime& dateTime, const QDateTime& now)
{
    return double(dateTime.msecsTo(now)) / 1000.0;
}

// Hands back a reference to one of its arguments, so these must outlive the result; the calls
// below pass members of the pull request. When both are empty the result is empty too, and the
// caller has to test it.
const std::optional<QDateTime>& firstPresent(const std::optional<QDateTime>& a,
                                             const std::optional<QDateTime>& b)
{
    return a ? a : b;
}

bool ruleHolds(ChangesColumnKey column, const BucketablePR& pr, const QString& status,
               const BucketingOptions& options)
{
    switch (column) {
    case ChangesColumnKey::merged:
        return status == u"merged"_s;
    case ChangesColumnKey::stale: {
        if (status == u"merged"_s)
            return false;
        // The first date present wins, not the latest: an update or creation date is looked at
        // only when there is no last event.
        const auto& activity = firstPresent(firstPresent(pr.lastEventAt, pr.updatedAt), pr.createdAt);
        // Five days give 432000 seconds, and an age of exactly that is not yet stale. Multiplying
        // as double keeps a huge day count from overflowing an integer.
        const double threshold = double(options.staleDays) * 24 * 60 * 60;
        return activity && ageInSeconds(*activity, options.now) > threshold;
    }
    case ChangesColumnKey::approved:
        return status == u"approved"_s;
    case ChangesColumnKey::changesRequested:
        return status == u"changes_requested"_s;
    case ChangesColumnKey::inReview:
        // An empty review state counts as no review, so such a request needs at least one
        // requested reviewer to land here.
        return status == u"open"_s
            && ((pr.latestReviewState && !pr.latestReviewState->isEmpty()) || pr.requestedReviewerCount > 0);
    case ChangesColumnKey::new_: {
        if (status != u"open"_s)
            return false;
        const auto& opened = firstPresent(pr.openedAt, pr.createdAt);
        // Twelve hours give 43200 seconds, and an age of exactly that is still new. With no date
        // at all the rule fails.
        const double threshold = double(options.newHours) * 60 * 60;
        return opened && ageInSeconds(*opened, options.now) <= threshold;
    }
    // Holds for every open request, including new ones and those in review, which is why the
    // priority list tries it last.
    case ChangesColumnKey::open:
        return status == u"open"_s;
    }
    return false;
}

} // namespace

QString toString(ChangesColumnKey key)
{
    return QString::fromUtf16(rawValues[size_t(key)]);
}

std::optional<ChangesColumnKey> changesColumnKeyFromString(QStringView text)
{
    for (const ChangesColumnKey key : allChangesColumnKeys) {
        if (text == QStringView(rawValues[size_t(key)]))
            return key;
    }
    return std::nullopt;
}

QJsonValue toJson(ChangesColumnKey key)
{
    return toString(key);
}

JsonResult<ChangesColumnKey> JsonRead<ChangesColumnKey>::read(const QJsonValue& value)
{
    // A value that is not a string and a string that names no column end in the same error.
    const auto key = value.isString() ? changesColumnKeyFromString(value.toString()) : std::nullopt;
    if (!key)
        return unexpected(JsonError{{}, u"expected a column key"_s});
    return *key;
}

const std::map<ChangesColumnKey, ChangesColumnMeta>& ChangesColumns::meta()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const std::map<ChangesColumnKey, ChangesColumnMeta> table{
        {ChangesColumnKey::new_, {ChangesColumnKey::new_, u"New"_s, u"New"_s, u"No new PRs"_s}},
        {ChangesColumnKey::open, {ChangesColumnKey::open, u"Open"_s, u"Open"_s, u"No open PRs"_s}},
        {ChangesColumnKey::inReview,
         {ChangesColumnKey::inReview, u"In Review"_s, u"Review"_s, u"No PRs in review"_s}},
        {ChangesColumnKey::changesRequested,
         {ChangesColumnKey::changesRequested, u"Changes Requested"_s, u"Changes"_s,
          u"No PRs with changes requested"_s}},
        {ChangesColumnKey::approved,
         {ChangesColumnKey::approved, u"Approved"_s, u"Approved"_s, u"No approved PRs"_s}},
        {ChangesColumnKey::stale, {ChangesColumnKey::stale, u"Stale"_s, u"Stale"_s, u"No stale PRs"_s}},
        {ChangesColumnKey::merged, {ChangesColumnKey::merged, u"Merged"_s, u"Merged"_s, u"No merged PRs"_s}},
    };
    return table;
}

QList<ChangesColumnKey> ChangesColumns::defaultVisibleColumns()
{
    return QList<ChangesColumnKey>(allChangesColumnKeys.begin(), allChangesColumnKeys.end());
}

QList<ChangesColumnKey> ChangesColumns::columns(const QStringList& rawValues)
{
    // The first occurrence fixes a column's place: "stale", "bogus", "new", "stale" gives stale,
    // then new.
    QList<ChangesColumnKey> result;
    for (const QString& text : rawValues) {
        const auto key = changesColumnKeyFromString(text);
        if (key && !result.contains(*key))
            result.append(*key);
    }
    return result.isEmpty() ? defaultVisibleColumns() : result;
}

qint64 ChangesColumns::clampNewHours(qint64 hours)
{
    // Zero and negative values become 1, and 1000 becomes 336, which is fourteen days.
    return std::min<qint64>(std::max<qint64>(hours, 1), 336);
}

qint64 ChangesColumns::clampStaleDays(qint64 days)
{
    return std::min<qint64>(std::max<qint64>(days, 1), 365);
}

ChangesColumnKey ChangesColumns::bucket(const BucketablePR& pr, const BucketingOptions& options)
{
    const std::set<ChangesColumnKey> visible(options.visibleColumns.cbegin(), options.visibleColumns.cend());
    const QString status = boardStatus(pr.status);
    for (const ChangesColumnKey column : bucketPriority) {
        if (visible.count(column) && ruleHolds(column, pr, status, options))
            return column;
    }
    // Reached when no visible column's rule holds, for example for a fresh approved request while
    // the approved column is hidden. The emptiness test also protects the first() call below,
    // which needs a non-empty list.
    if (visible.count(ChangesColumnKey::open) || options.visibleColumns.isEmpty())
        return ChangesColumnKey::open;
    return options.visibleColumns.first();
}

} // namespace velk::yarrow
