#pragma once

#include <VelkYarrow/JsonReader.h>

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <optional>

namespace velk::yarrow {

// The user's subscription to one entity of an app. Strict: no member falls back. Callers may also build
// one themselves (an optimistic placeholder while a create request is in flight).
struct YarrowPin {
    QUuid id;
    QUuid userId;
    // "change", "feature", "spec" or "standup" in this application.
    QString entityType;
    QString entityId;
    QString entityLabel;
    std::optional<QString> entityIcon;
    qint64 position = 0;
    std::optional<QDateTime> pinnedAt;

    static JsonResult<YarrowPin> fromJson(const QJsonValue& value);
    friend bool operator==(const YarrowPin&, const YarrowPin&) = default;
};

size_t qHash(const YarrowPin& pin, size_t seed = 0);

struct YarrowPinList {
    static constexpr char typeName[] = "YarrowPinList";

    QList<YarrowPin> pins;

    static JsonResult<YarrowPinList> fromJson(const QJsonValue& value);
};

struct YarrowPinEnvelope {
    static constexpr char typeName[] = "YarrowPinEnvelope";

    YarrowPin pin;

    static JsonResult<YarrowPinEnvelope> fromJson(const QJsonValue& value);
};

// The answer of a deletion; it must decode although nothing reads it.
struct YarrowPinDeleted {
    static constexpr char typeName[] = "YarrowPinDeleted";

    QUuid id;

    static JsonResult<YarrowPinDeleted> fromJson(const QJsonValue& value);
};

// The body that creates a pin; empty optional members are left out, never sent as null.
struct YarrowCreatePinBody {
    QString entityType;
    QString entityId;
    std::optional<QString> entityLabel;
    std::optional<QString> entityIcon;
    // An empty map is sent as {}, unlike no map at all.
    std::optional<QMap<QString, QString>> entityMeta;

    QJsonObject toJson() const;
};

} // namespace velk::yarrow
