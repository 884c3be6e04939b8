/*
 * Decodes features, their list and their status, mixing two policies. Identity and the envelopes
 * are read strictly and can fail the answer; descriptive members are read leniently and end up
 * empty. Two members have shapes a single reader call does not cover, the nested mappings and the
 * summary in two forms, so helpers take their raw values and turn failure into an empty map or
 * none before the record is finished.
 */
#include "YarrowFeatureRecords.h"

#include "HashFields.h"
#include "YarrowDecoder.h"

namespace velk::yarrow {

namespace {

// The nesting of "mappings", read only to reach the patterns.
struct Github {
    std::optional<QMap<QString, QStringList>> patternsByRepo;

    static JsonResult<Github> fromJson(const QJsonValue& value)
    {
        JsonObjectReader reader(value);
        Github github;
        reader.optional(u"patterns_by_repo", github.patternsByRepo);
        return reader.finish(std::move(github));
    }
};

struct Mappings {
    std::optional<Github> github;

    static JsonResult<Mappings> fromJson(const QJsonValue& value)
    {
        JsonObjectReader reader(value);
        Mappings mappings;
        reader.optional(u"github", mappings.github);
        return reader.finish(std::move(mappings));
    }
};

// Walks down to the patterns through the two strict structs above and folds every failure into the
// empty map. A wrong type on the way, such as "github" holding a string, fails Mappings as a
// whole; a missing level decodes as unset and is caught by the tests below. The caller cannot tell
// broken mappings from absent ones.
QMap<QString, QStringList> readPatternsByRepo(const QJsonValue& mappingsValue)
{
    const auto mappings = readJson<Mappings>(mappingsValue);
    // The tests run from the outside in because each one dereferences what the one before it
    // proved present.
    if (!mappings || !mappings->github || !mappings->github->patternsByRepo)
        return {};
    return *mappings->github->patternsByRepo;
}

// Tries the value as an array first, then as text to parse. The string "[]" fails the first read,
// is parsed to an empty array and gives an empty list, which is not equal to none; an object or a
// number ends as none.
std::optional<QList<RichTextPart>> readSummary(const QJsonValue& value)
{
    if (auto runs = readJson<QList<RichTextPart>>(value))
        return std::move(*runs);
    if (!value.isString())
        return std::nullopt;
    // The same decoder reads the string's JSON, nested inside the decode of the enclosing answer.
    if (auto runs = YarrowDecoder::shared().decode<QList<RichTextPart>>(value.toString().toUtf8()))
        return std::move(*runs);
    return std::nullopt;
}

} // namespace

JsonResult<YarrowFeatureSummary> YarrowFeatureSummary::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowFeatureSummary summary;
    reader.required(u"slug", summary.slug);
    reader.required(u"name", summary.name);
    reader.lenient(u"status", summary.status);
    reader.lenient(u"icon", summary.icon);
    reader.lenient(u"last_event_at", summary.lastEventAt);
    return reader.finish(std::move(summary));
}

JsonResult<YarrowFeatureList> YarrowFeatureList::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowFeatureList list;
    reader.required(u"features", list.features);
    return reader.finish(std::move(list));
}

JsonResult<YarrowFeature> YarrowFeature::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowFeature feature;
    // An id that is not a UUID leaves uuid empty instead of failing the feature, which is
    // identified by its slug.
    reader.lenient(u"id", feature.uuid);
    reader.required(u"slug", feature.slug);
    reader.required(u"name", feature.name);
    reader.lenient(u"status", feature.status);
    reader.lenient(u"description", feature.description);
    reader.lenient(u"icon", feature.icon);
    // The helper needs the raw value because it settles failures itself; an absent key gives an
    // undefined value, which also ends as the empty map. After an earlier failure the record is
    // not returned, so the walk is skipped.
    if (reader.ok())
        feature.patternsByRepo = readPatternsByRepo(reader.object().value(u"mappings"));
    reader.lenient(u"created_at", feature.createdAt);
    reader.lenient(u"updated_at", feature.updatedAt);
    return reader.finish(std::move(feature));
}

JsonResult<YarrowFeatureShow> YarrowFeatureShow::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowFeatureShow show;
    reader.required(u"feature", show.feature);
    return reader.finish(std::move(show));
}

JsonResult<YarrowFeatureStatus> YarrowFeatureStatus::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowFeatureStatus status;
    reader.lenient(u"status", status.status);
    reader.lenient(u"status_reason", status.statusReason);
    // An unreadable summary never reaches the reader as an error, so the rest of the status still
    // decodes.
    if (reader.ok())
        status.summary = readSummary(reader.object().value(u"summary"));
    reader.lenient(u"last_event_at", status.lastEventAt);
    return reader.finish(std::move(status));
}

JsonResult<YarrowFeatureStatusEnvelope> YarrowFeatureStatusEnvelope::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowFeatureStatusEnvelope envelope;
    // A missing or null status is a valid answer and stays unset; one that is present but not an
    // object fails the envelope, since this read is not lenient.
    reader.optional(u"status", envelope.status);
    return reader.finish(std::move(envelope));
}

size_t qHash(const YarrowFeatureSummary& summary, size_t seed)
{
    return hashFields(seed, summary.slug, summary.name, summary.status, summary.icon, summary.lastEventAt);
}

// QMap keeps its keys sorted, so features whose repositories arrived in a different order are
// still equal and hash alike. The order of the patterns within one repository does count.
size_t qHash(const YarrowFeature& feature, size_t seed)
{
    return hashFields(seed, feature.uuid, feature.slug, feature.name, feature.status, feature.description,
                      feature.icon, feature.patternsByRepo, feature.createdAt, feature.updatedAt);
}

size_t qHash(const YarrowFeatureStatus& status, size_t seed)
{
    return hashFields(seed, status.status, status.statusReason, status.summary, status.lastEventAt);
}

} // namespace velk::yarrow
