#pragma once

#include <VelkYarrow/JsonReader.h>
#include <VelkYarrow/YarrowRichText.h>

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace velk::yarrow {

// One row of the feature list; only the slug (its identity) and the name are required.
struct YarrowFeatureSummary {
    QString slug;
    QString name;
    std::optional<QString> status;
    std::optional<QString> icon;
    std::optional<QDateTime> lastEventAt;

    static JsonResult<YarrowFeatureSummary> fromJson(const QJsonValue& value);
    friend bool operator==(const YarrowFeatureSummary&, const YarrowFeatureSummary&) = default;
};

struct YarrowFeatureList {
    static constexpr char typeName[] = "YarrowFeatureList";

    QList<YarrowFeatureSummary> features;

    static JsonResult<YarrowFeatureList> fromJson(const QJsonValue& value);
};

// One feature. Its identity is the slug; the service's id is kept as `uuid` and may be absent.
struct YarrowFeature {
    std::optional<QUuid> uuid;
    QString slug;
    QString name;
    std::optional<QString> status;
    std::optional<QString> description;
    std::optional<QString> icon;
    // Path patterns by repository, from "mappings"."github"."patterns_by_repo"; anything unusable there
    // gives the empty map (never a failure), and the map's order carries no meaning.
    QMap<QString, QStringList> patternsByRepo;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    static JsonResult<YarrowFeature> fromJson(const QJsonValue& value);
    friend bool operator==(const YarrowFeature&, const YarrowFeature&) = default;
};

struct YarrowFeatureShow {
    static constexpr char typeName[] = "YarrowFeatureShow";

    YarrowFeature feature;

    static JsonResult<YarrowFeatureShow> fromJson(const QJsonValue& value);
};

// A feature's current status; decodes from any JSON object.
struct YarrowFeatureStatus {
    std::optional<QString> status;
    std::optional<QString> statusReason;
    // Sent either as an array of runs or as a string holding that array's JSON text; anything else is none.
    std::optional<QList<RichTextPart>> summary;
    std::optional<QDateTime> lastEventAt;

    static JsonResult<YarrowFeatureStatus> fromJson(const QJsonValue& value);
    friend bool operator==(const YarrowFeatureStatus&, const YarrowFeatureStatus&) = default;
};

struct YarrowFeatureStatusEnvelope {
    static constexpr char typeName[] = "YarrowFeatureStatusEnvelope";

    std::optional<YarrowFeatureStatus> status;

    static JsonResult<YarrowFeatureStatusEnvelope> fromJson(const QJsonValue& value);
};

size_t qHash(const YarrowFeatureSummary& summary, size_t seed = 0);
size_t qHash(const YarrowFeature& feature, size_t seed = 0);
size_t qHash(const YarrowFeatureStatus& status, size_t seed = 0);

} // namespace velk::yarrow
