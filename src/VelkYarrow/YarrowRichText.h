#pragma once

#include <VelkYarrow/JsonReader.h>

#include <QList>
#include <QString>

#include <optional>

namespace velk::yarrow {

// A labelled explanation attached to a run. Strict: a failure empties the run's tooltips.
struct YarrowTooltip {
    QString label;
    QString text;

    static JsonResult<YarrowTooltip> fromJson(const QJsonValue& value);
    friend bool operator==(const YarrowTooltip&, const YarrowTooltip&) = default;
};

// A link chip attached to a run. Only `type` is required; the optional members may be missing or null
// but fail the reference when present with another JSON type.
struct YarrowReference {
    // "pr", "branch", "linear", or anything else for a plain link.
    QString type;
    std::optional<QString> label;
    // Text as sent; whoever opens it checks that it is an http or https URL.
    std::optional<QString> url;
    std::optional<QString> repo;
    std::optional<QString> title;
    std::optional<QString> detail;
    std::optional<qint64> prNumber;
    std::optional<QString> linearIssueId;
    std::optional<QString> value;

    static JsonResult<YarrowReference> fromJson(const QJsonValue& value);
    friend bool operator==(const YarrowReference&, const YarrowReference&) = default;
};

// One run of rich text. Any JSON object decodes, each member falling back on its own; a run that is not an
// object fails, and with it the array that holds it.
struct RichTextPart {
    QString text;
    bool bold = false;
    // "healthy", "at-risk" and "blocked" are the statuses the views know.
    std::optional<QString> status;
    std::optional<QList<YarrowTooltip>> tooltip;
    std::optional<QList<YarrowReference>> references;

    static JsonResult<RichTextPart> fromJson(const QJsonValue& value);
    friend bool operator==(const RichTextPart&, const RichTextPart&) = default;
};

struct YarrowDeepDive {
    QString title;
    QList<RichTextPart> parts;

    static JsonResult<YarrowDeepDive> fromJson(const QJsonValue& value);
    friend bool operator==(const YarrowDeepDive&, const YarrowDeepDive&) = default;
};

struct YarrowContributorEntry {
    QString name;
    QList<RichTextPart> updates;

    static JsonResult<YarrowContributorEntry> fromJson(const QJsonValue& value);
    friend bool operator==(const YarrowContributorEntry&, const YarrowContributorEntry&) = default;
};

// A narrative in format "v2". Each member falls back whole on its own, so it never fails to decode.
struct NarrativeV2 {
    QList<RichTextPart> headline;
    QList<YarrowDeepDive> deepDive;
    // None (missing or undecodable) is not the same as an empty list sent as [].
    std::optional<QList<YarrowContributorEntry>> contributors;

    static JsonResult<NarrativeV2> fromJson(const QJsonValue& value);
    friend bool operator==(const NarrativeV2&, const NarrativeV2&) = default;
};

// A digest's narrative: v2 when its "format" is exactly "v2", unknown for any other or no format (its content
// is then not kept). It fails only when it is not an object or its "format" is present and not a string.
struct YarrowNarrative {
    // Absent for an unknown format.
    std::optional<NarrativeV2> v2;

    bool isUnknown() const { return !v2.has_value(); }

    static JsonResult<YarrowNarrative> fromJson(const QJsonValue& value);
    friend bool operator==(const YarrowNarrative&, const YarrowNarrative&) = default;
};

size_t qHash(const YarrowTooltip& tooltip, size_t seed = 0);
size_t qHash(const YarrowReference& reference, size_t seed = 0);
size_t qHash(const RichTextPart& part, size_t seed = 0);
size_t qHash(const YarrowDeepDive& deepDive, size_t seed = 0);
size_t qHash(const YarrowContributorEntry& entry, size_t seed = 0);
size_t qHash(const NarrativeV2& narrative, size_t seed = 0);
size_t qHash(const YarrowNarrative& narrative, size_t seed = 0);

} // namespace velk::yarrow
