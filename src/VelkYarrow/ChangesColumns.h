#pragma once

#include <VelkYarrow/JsonReader.h>

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <map>
#include <optional>

namespace velk::yarrow {

// The columns of the changes board, in their default order. `new_` is the column the service calls "new".
enum class ChangesColumnKey { new_, open, inReview, changesRequested, approved, stale, merged };

inline constexpr std::array allChangesColumnKeys{
    ChangesColumnKey::new_,
    ChangesColumnKey::open,
    ChangesColumnKey::inReview,
    ChangesColumnKey::changesRequested,
    ChangesColumnKey::approved,
    ChangesColumnKey::stale,
    ChangesColumnKey::merged,
};

// The raw value ("new", "in_review", ...).
QString toString(ChangesColumnKey key);
// Matches the raw values exactly, letter case included.
std::optional<ChangesColumnKey> changesColumnKeyFromString(QStringView text);
QJsonValue toJson(ChangesColumnKey key);

template <>
struct JsonRead<ChangesColumnKey> {
    static JsonResult<ChangesColumnKey> read(const QJsonValue& value);
};

struct ChangesColumnMeta {
    ChangesColumnKey key = ChangesColumnKey::open;
    QString label;
    QString shortLabel;
    QString emptyText;

    friend bool operator==(const ChangesColumnMeta&, const ChangesColumnMeta&) = default;
};

// The inputs of one bucketing call.
struct BucketingOptions {
    // The columns the board shows, in display order; may be empty or hold repeats.
    QList<ChangesColumnKey> visibleColumns;
    // A pull request opened at most this many hours ago is new.
    qint64 newHours = 0;
    // A pull request idle for more than this many days is stale.
    qint64 staleDays = 0;
    // The instant all ages are measured from.
    QDateTime now;
};

// What the bucketing reads of a pull request.
struct BucketablePR {
    std::optional<QString> status;
    std::optional<QDateTime> openedAt;
    std::optional<QDateTime> lastEventAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> createdAt;
    std::optional<QString> latestReviewState;
    qint64 requestedReviewerCount = 0;
};

// The fixed data of the board's columns and the rule that puts a pull request in one of them.
// Everything here is pure and may run on any thread.
class ChangesColumns {
public:
    ChangesColumns() = delete;

    static constexpr qint64 defaultNewHours = 12;
    static constexpr qint64 defaultStaleDays = 5;

    // Titles and empty-column texts of all seven columns, built once.
    static const std::map<ChangesColumnKey, ChangesColumnMeta>& meta();
    static QList<ChangesColumnKey> defaultVisibleColumns();

    // The service's column list: unknown texts and repeats dropped, all seven columns when nothing is left.
    static QList<ChangesColumnKey> columns(const QStringList& rawValues);
    static qint64 clampNewHours(qint64 hours);
    static qint64 clampStaleDays(qint64 days);

    static ChangesColumnKey bucket(const BucketablePR& pr, const BucketingOptions& options);
};

} // namespace velk::yarrow
