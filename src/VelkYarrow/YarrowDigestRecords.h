#pragma once

#include <VelkYarrow/JsonReader.h>
#include <VelkYarrow/YarrowRichText.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace velk::yarrow {

// A feature the digest calls out (camelCase keys). Strict: optional members may be missing or null only.
struct YarrowFeatureHighlight {
    std::optional<QUuid> featureId;
    QString featureName;
    std::optional<QString> status;
    std::optional<QString> oneLineSummary;

    static JsonResult<YarrowFeatureHighlight> fromJson(const QJsonValue& value);
    friend bool operator==(const YarrowFeatureHighlight&, const YarrowFeatureHighlight&) = default;
};

// One app's digest for one date. Six members are required; the highlights, the focus repository and the
// generation time fall back (to empty, none and none) without failing the digest.
struct YarrowDigest {
    QUuid id;
    QUuid appId;
    // The date covered, as the service wrote it; never parsed.
    QString digestDate;
    YarrowNarrative narrative;
    QList<YarrowFeatureHighlight> featureHighlights;
    qint64 eventCount = 0;
    qint64 contributorCount = 0;
    std::optional<QString> focusRepository;
    std::optional<QDateTime> generatedAt;

    static JsonResult<YarrowDigest> fromJson(const QJsonValue& value);
    friend bool operator==(const YarrowDigest&, const YarrowDigest&) = default;
};

// The answer of the digest operation: no digest yet (missing or null) is not a failure; a broken one is.
struct YarrowDigestEnvelope {
    static constexpr char typeName[] = "YarrowDigestEnvelope";

    std::optional<YarrowDigest> digest;

    static JsonResult<YarrowDigestEnvelope> fromJson(const QJsonValue& value);
};

size_t qHash(const YarrowFeatureHighlight& highlight, size_t seed = 0);
size_t qHash(const YarrowDigest& digest, size_t seed = 0);

} // namespace velk::yarrow
