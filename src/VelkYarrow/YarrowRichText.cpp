/*
 * Decodes a digest's narrative from JSON and hashes the decoded records. Control runs from the
 * narrative, which checks the format, down through headline, deep dives and contributors to runs
 * of text with their tooltips and references. The lower records are partly strict, while the run
 * and the v2 narrative read their members leniently, so a failure below climbs to the nearest
 * lenient member and empties that one instead of losing the whole narrative.
 */
#include "YarrowRichText.h"

#include "HashFields.h"

using namespace Qt::StringLiterals;

namespace velk::yarrow {

JsonResult<YarrowTooltip> YarrowTooltip::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowTooltip tooltip;
    reader.required(u"label", tooltip.label);
    reader.required(u"text", tooltip.text);
    return reader.finish(std::move(tooltip));
}

JsonResult<YarrowReference> YarrowReference::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowReference reference;
    reader.required(u"type", reference.type);
    reader.optional(u"label", reference.label);
    reader.optional(u"url", reference.url);
    reader.optional(u"repo", reference.repo);
    reader.optional(u"title", reference.title);
    reader.optional(u"detail", reference.detail);
    reader.optional(u"prNumber", reference.prNumber);
    reader.optional(u"linearIssueId", reference.linearIssueId);
    reader.optional(u"value", reference.value);
    return reader.finish(std::move(reference));
}

JsonResult<RichTextPart> RichTextPart::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    RichTextPart part;
    // With lenient reads, {"text": 5, "bold": true} still decodes: the text stays empty and bold
    // is kept.
    reader.lenient(u"text", part.text);
    reader.lenient(u"bold", part.bold);
    reader.lenient(u"status", part.status);
    reader.lenient(u"tooltip", part.tooltip);
    reader.lenient(u"references", part.references);
    return reader.finish(std::move(part));
}

JsonResult<YarrowDeepDive> YarrowDeepDive::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowDeepDive deepDive;
    reader.required(u"title", deepDive.title);
    // The parts must be present, yet each part is itself lenient inside, so a part fails the deep
    // dive just when it is not an object.
    reader.required(u"parts", deepDive.parts);
    return reader.finish(std::move(deepDive));
}

JsonResult<YarrowContributorEntry> YarrowContributorEntry::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowContributorEntry entry;
    reader.required(u"name", entry.name);
    reader.required(u"updates", entry.updates);
    return reader.finish(std::move(entry));
}

JsonResult<NarrativeV2> NarrativeV2::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    NarrativeV2 narrative;
    reader.lenient(u"headline", narrative.headline);
    // One entry without a title fails the whole list, so deepDive ends up empty while headline and
    // contributors keep what they decoded.
    reader.lenient(u"deepDive", narrative.deepDive);
    reader.lenient(u"contributors", narrative.contributors);
    return reader.finish(std::move(narrative));
}

JsonResult<YarrowNarrative> YarrowNarrative::fromJson(const QJsonValue& value)
{
    // The format is probed first; only "v2" has its content read.
    JsonObjectReader probe(value);
    // Stays empty when "format" is missing or null, which is not a failure; a number there is one.
    std::optional<QString> format;
    probe.optional(u"format", format);
    // The empty narrative only gives finish its result type; what the caller receives is the
    // probe's error.
    if (!probe.ok())
        return probe.finish(YarrowNarrative{});
    // An empty optional never equals a string, so a missing format lands here together with "v1"
    // or "V2".
    if (format != u"v2"_s)
        return YarrowNarrative{};
    // The content sits beside "format" in the same object, so the same value is decoded a second
    // time.
    auto v2 = NarrativeV2::fromJson(value);
    if (!v2)
        return unexpected(v2.error());
    return YarrowNarrative{std::move(*v2)};
}

size_t qHash(const YarrowTooltip& tooltip, size_t seed)
{
    return hashFields(seed, tooltip.label, tooltip.text);
}

size_t qHash(const YarrowReference& reference, size_t seed)
{
    return hashFields(seed, reference.type, reference.label, reference.url, reference.repo, reference.title,
                      reference.detail, reference.prNumber, reference.linearIssueId, reference.value);
}

size_t qHash(const RichTextPart& part, size_t seed)
{
    return hashFields(seed, part.text, part.bold, part.status, part.tooltip, part.references);
}

size_t qHash(const YarrowDeepDive& deepDive, size_t seed)
{
    return hashFields(seed, deepDive.title, deepDive.parts);
}

size_t qHash(const YarrowContributorEntry& entry, size_t seed)
{
    return hashFields(seed, entry.name, entry.updates);
}

size_t qHash(const NarrativeV2& narrative, size_t seed)
{
    return hashFields(seed, narrative.headline, narrative.deepDive, narrative.contributors);
}

// Narratives of unknown format all hash alike, which agrees with operator==: without v2 they
// compare equal.
size_t qHash(const YarrowNarrative& narrative, size_t seed)
{
    return hashFields(seed, narrative.v2);
}

} // namespace velk::yarrow
