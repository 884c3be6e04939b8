/*
 * Decodes the event list and the events in it. The list insists on "events", while an event reads
 * its members leniently and flattens the nested "metadata" object into its own fields. Equality
 * and hash then treat both groups of fields alike.
 */
#include "YarrowEventRecords.h"

#include "HashFields.h"
#include "UuidText.h"

namespace velk::yarrow {

JsonResult<YarrowEventSummary> YarrowEventSummary::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowEventSummary event;
    std::optional<QString> id;
    reader.lenient(u"id", id);
    // The id takes part in equality and hash, so a generated one also keeps two events without ids
    // distinct within the same list.
    event.id = id ? *id : uuidText(QUuid::createUuid());
    reader.lenient(u"occurred_at", event.occurredAt);
    reader.lenient(u"type", event.type);
    reader.lenient(u"title", event.title);
    reader.lenient(u"url", event.url);
    reader.lenient(u"source", event.source);
    const QJsonValue metadataValue = reader.object().value(u"metadata");
    if (reader.ok() && metadataValue.isObject()) {
        // This second reader's outcome is never collected with finish(), so what it meets inside
        // "metadata" cannot fail the event.
        JsonObjectReader metadata(metadataValue);
        metadata.lenient(u"actor_login", event.actorLogin);
        metadata.lenient(u"repository", event.repository);
        metadata.lenient(u"branch", event.branch);
        metadata.lenient(u"additions", event.additions);
        metadata.lenient(u"deletions", event.deletions);
    }
    return reader.finish(std::move(event));
}

JsonResult<YarrowEventList> YarrowEventList::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowEventList list;
    reader.required(u"events", list.events);
    return reader.finish(std::move(list));
}

size_t qHash(const YarrowEventSummary& event, size_t seed)
{
    return hashFields(seed, event.id, event.occurredAt, event.type, event.title, event.url, event.source,
                      event.actorLogin, event.repository, event.branch, event.additions, event.deletions);
}

} // namespace velk::yarrow
