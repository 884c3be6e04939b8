#pragma once

#include <VelkYarrow/JsonReader.h>

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace velk::yarrow {

// One event of a product's activity. Any JSON object decodes: unreadable members stay empty, and a missing
// or unreadable "id" is replaced by a fresh random UUID on every decode, so two decodes of such an event
// compare unequal.
struct YarrowEventSummary {
    QString id;
    std::optional<QDateTime> occurredAt;
    std::optional<QString> type;
    std::optional<QString> title;
    // Text as sent; the caller decides whether it is a link it can open.
    std::optional<QString> url;
    std::optional<QString> source;
    // The remaining five come from the object under "metadata".
    std::optional<QString> actorLogin;
    std::optional<QString> repository;
    std::optional<QString> branch;
    std::optional<qint64> additions;
    std::optional<qint64> deletions;

    static JsonResult<YarrowEventSummary> fromJson(const QJsonValue& value);
    friend bool operator==(const YarrowEventSummary&, const YarrowEventSummary&) = default;
};

struct YarrowEventList {
    static constexpr char typeName[] = "YarrowEventList";

    QList<YarrowEventSummary> events;

    static JsonResult<YarrowEventList> fromJson(const QJsonValue& value);
};

size_t qHash(const YarrowEventSummary& event, size_t seed = 0);

} // namespace velk::yarrow
