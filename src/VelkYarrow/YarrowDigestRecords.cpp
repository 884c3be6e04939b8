/*
 * Decodes the digest answer from the outside in: the envelope's reader reaches the digest, whose
 * reader reaches its highlights, each through its own fromJson. Every fromJson fills a default
 * record member by member and lets finish() return either that record or the error the reader met.
 * The hashes cover the same members as the defaulted equality, so a member added to a record
 * belongs in its hash as well.
 */
#include "YarrowDigestRecords.h"

#include "HashFields.h"

namespace velk::yarrow {

JsonResult<YarrowFeatureHighlight> YarrowFeatureHighlight::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowFeatureHighlight highlight;
    reader.optional(u"featureId", highlight.featureId);
    reader.required(u"featureName", highlight.featureName);
    reader.optional(u"status", highlight.status);
    reader.optional(u"oneLineSummary", highlight.oneLineSummary);
    return reader.finish(std::move(highlight));
}

JsonResult<YarrowDigest> YarrowDigest::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowDigest digest;
    reader.required(u"id", digest.id);
    reader.required(u"app_id", digest.appId);
    reader.required(u"digest_date", digest.digestDate);
    reader.required(u"narrative", digest.narrative);
    // A highlight without featureName fails its own strict decode; reading the list leniently
    // keeps that failure from costing the whole digest.
    reader.lenient(u"feature_highlights", digest.featureHighlights);
    reader.required(u"event_count", digest.eventCount);
    reader.required(u"contributor_count", digest.contributorCount);
    reader.lenient(u"focus_repository", digest.focusRepository);
    reader.lenient(u"generated_at", digest.generatedAt);
    return reader.finish(std::move(digest));
}

JsonResult<YarrowDigestEnvelope> YarrowDigestEnvelope::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowDigestEnvelope envelope;
    reader.optional(u"digest", envelope.digest);
    return reader.finish(std::move(envelope));
}

size_t qHash(const YarrowFeatureHighlight& highlight, size_t seed)
{
    return hashFields(seed, highlight.featureId, highlight.featureName, highlight.status, highlight.oneLineSummary);
}

size_t qHash(const YarrowDigest& digest, size_t seed)
{
    return hashFields(seed, digest.id, digest.appId, digest.digestDate, digest.narrative, digest.featureHighlights,
                      digest.eventCount, digest.contributorCount, digest.focusRepository, digest.generatedAt);
}

} // namespace velk::yarrow
