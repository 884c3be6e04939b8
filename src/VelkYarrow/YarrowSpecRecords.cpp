/*
 * Decodes the spec list and single specs from JSON, and hashes both kinds of record. Identity and
 * text are read as required and fail the record, while repository and times are lenient and merely
 * stay empty. The list decodes its rows through the summary decoder, so a row without an id or
 * title fails the whole list.
 */
#include "YarrowSpecRecords.h"

#include "HashFields.h"

namespace velk::yarrow {

JsonResult<YarrowSpecSummary> YarrowSpecSummary::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowSpecSummary summary;
    reader.required(u"id", summary.id);
    reader.required(u"title", summary.title);
    reader.lenient(u"repo", summary.repo);
    // An unreadable time leaves this member empty and keeps the row.
    reader.lenient(u"updated_at", summary.updatedAt);
    reader.lenient(u"created_at", summary.createdAt);
    return reader.finish(std::move(summary));
}

JsonResult<YarrowSpecList> YarrowSpecList::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowSpecList list;
    reader.required(u"specs", list.specs);
    return reader.finish(std::move(list));
}

JsonResult<YarrowSpec> YarrowSpec::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowSpec spec;
    reader.required(u"id", spec.id);
    reader.required(u"title", spec.title);
    reader.required(u"content", spec.content);
    reader.lenient(u"repo", spec.repo);
    reader.lenient(u"updated_at", spec.updatedAt);
    reader.lenient(u"created_at", spec.createdAt);
    return reader.finish(std::move(spec));
}

size_t qHash(const YarrowSpecSummary& summary, size_t seed)
{
    return hashFields(seed, summary.id, summary.title, summary.repo, summary.updatedAt, summary.createdAt);
}

// Covers every member operator== compares, the full Markdown text included, so the cost grows with
// the content.
size_t qHash(const YarrowSpec& spec, size_t seed)
{
    return hashFields(seed, spec.id, spec.title, spec.content, spec.repo, spec.updatedAt, spec.createdAt);
}

} // namespace velk::yarrow
