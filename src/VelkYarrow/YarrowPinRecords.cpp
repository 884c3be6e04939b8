/*
 * Turns the JSON of pin answers into records, and a pin creation request into JSON. Decoding
 * follows one path: a reader is opened on the value, members are read as required or optional, and
 * finish hands back either the filled record or the failure. The list and envelope decoders reach
 * the pin decoder through their members, so a pin that fails there fails the answer around it.
 */
#include "YarrowPinRecords.h"

#include "HashFields.h"

using namespace Qt::StringLiterals;

namespace velk::yarrow {

JsonResult<YarrowPin> YarrowPin::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowPin pin;
    reader.required(u"id", pin.id);
    reader.required(u"user_id", pin.userId);
    reader.required(u"entity_type", pin.entityType);
    reader.required(u"entity_id", pin.entityId);
    reader.required(u"entity_label", pin.entityLabel);
    reader.optional(u"entity_icon", pin.entityIcon);
    reader.required(u"position", pin.position);
    reader.optional(u"pinned_at", pin.pinnedAt);
    return reader.finish(std::move(pin));
}

// Hashes the same eight members that the defaulted operator== compares, so equal pins hash
// equally; hashing anything equality ignores would break that.
size_t qHash(const YarrowPin& pin, size_t seed)
{
    return hashFields(seed, pin.id, pin.userId, pin.entityType, pin.entityId, pin.entityLabel, pin.entityIcon,
                      pin.position, pin.pinnedAt);
}

JsonResult<YarrowPinList> YarrowPinList::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowPinList list;
    reader.required(u"pins", list.pins);
    return reader.finish(std::move(list));
}

JsonResult<YarrowPinEnvelope> YarrowPinEnvelope::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowPinEnvelope envelope;
    reader.required(u"pin", envelope.pin);
    return reader.finish(std::move(envelope));
}

JsonResult<YarrowPinDeleted> YarrowPinDeleted::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowPinDeleted deleted;
    reader.required(u"id", deleted.id);
    return reader.finish(std::move(deleted));
}

QJsonObject YarrowCreatePinBody::toJson() const
{
    QJsonObject object{{u"entity_type"_s, entityType}, {u"entity_id"_s, entityId}};
    // Tests whether a label was given, not what it holds: an empty string is still sent.
    if (entityLabel)
        object.insert(u"entity_label"_s, *entityLabel);
    if (entityIcon)
        object.insert(u"entity_icon"_s, *entityIcon);
    if (entityMeta) {
        QJsonObject meta;
        for (auto it = entityMeta->cbegin(); it != entityMeta->cend(); ++it)
            meta.insert(it.key(), it.value());
        object.insert(u"entity_meta"_s, meta);
    }
    return object;
}

} // namespace velk::yarrow
