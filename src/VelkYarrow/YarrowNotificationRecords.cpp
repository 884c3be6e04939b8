/*
 * Reads notifications, acknowledgements and preferences from JSON and writes the bodies sent back.
 * Decoding uses no lenient read, so a member of the wrong type fails its record. Writing follows
 * one rule: an unset optional member gets no key, while a set one is written whatever its value. A
 * notification travels both ways, so its fromJson and toJson must agree on keys and text forms.
 */
#include "YarrowNotificationRecords.h"

#include "HashFields.h"
#include "IsoDateTime.h"
#include "UuidText.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace velk::yarrow {

JsonResult<YarrowNotification> YarrowNotification::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowNotification notification;
    reader.required(u"id", notification.id);
    reader.required(u"user_id", notification.userId);
    reader.optional(u"pin_id", notification.pinId);
    reader.required(u"entity_type", notification.entityType);
    reader.required(u"entity_id", notification.entityId);
    reader.required(u"entity_label", notification.entityLabel);
    reader.required(u"trigger_type", notification.triggerType);
    reader.required(u"title", notification.title);
    reader.required(u"body", notification.body);
    // A missing or null "read_at" is what makes isUnread() true; a malformed date fails the
    // notification instead of making it look unread.
    reader.optional(u"read_at", notification.readAt);
    reader.required(u"created_at", notification.createdAt);
    return reader.finish(std::move(notification));
}

QJsonObject YarrowNotification::toJson() const
{
    // These nine are the members fromJson requires; leaving one out would make the result
    // impossible to decode again.
    QJsonObject object{
        {u"id"_s, uuidText(id)},
        {u"user_id"_s, uuidText(userId)},
        {u"entity_type"_s, entityType},
        {u"entity_id"_s, entityId},
        {u"entity_label"_s, entityLabel},
        {u"trigger_type"_s, triggerType},
        {u"title"_s, title},
        {u"body"_s, body},
        {u"created_at"_s, isoDateTimeText(createdAt)},
    };
    // fromJson reads this and "read_at" as optional, so a key left out comes back as an unset
    // member and the round trip stays equal.
    if (pinId)
        object.insert(u"pin_id"_s, uuidText(*pinId));
    if (readAt)
        object.insert(u"read_at"_s, isoDateTimeText(*readAt));
    return object;
}

size_t qHash(const YarrowNotification& notification, size_t seed)
{
    return hashFields(seed, notification.id, notification.userId, notification.pinId, notification.entityType,
                      notification.entityId, notification.entityLabel, notification.triggerType, notification.title,
                      notification.body, notification.readAt, notification.createdAt);
}

JsonResult<YarrowNotificationList> YarrowNotificationList::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowNotificationList list;
    reader.required(u"notifications", list.notifications);
    reader.required(u"unread_count", list.unreadCount);
    return reader.finish(std::move(list));
}

QJsonObject YarrowNotificationReadBody::toJson() const
{
    QJsonObject object;
    // Tests presence, not content: a list that is set but empty is still written as an empty
    // array. With neither member set the body is an empty object.
    if (ids)
        object.insert(u"ids"_s, QJsonArray::fromStringList(*ids));
    // This asks whether a value is present, not whether it is true, so a set false is written as
    // false.
    if (all)
        object.insert(u"all"_s, *all);
    return object;
}

JsonResult<YarrowNotificationAck> YarrowNotificationAck::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowNotificationAck ack;
    // An answer carrying false decodes successfully, so the caller must look at the flag and not
    // only at the decode result.
    reader.required(u"ok", ack.ok);
    return reader.finish(std::move(ack));
}

JsonResult<YarrowNotificationPreferences::Block> YarrowNotificationPreferences::Block::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    Block block;
    reader.required(u"in_app_enabled", block.inAppEnabled);
    reader.required(u"desktop_enabled", block.desktopEnabled);
    return reader.finish(std::move(block));
}

JsonResult<YarrowNotificationPreferences::Override>
YarrowNotificationPreferences::Override::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    Override entry;
    reader.required(u"pin_id", entry.pinId);
    reader.required(u"in_app_enabled", entry.inAppEnabled);
    reader.required(u"desktop_enabled", entry.desktopEnabled);
    return reader.finish(std::move(entry));
}

JsonResult<YarrowNotificationPreferences> YarrowNotificationPreferences::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowNotificationPreferences preferences;
    reader.required(u"global", preferences.global);
    // Having no overrides is expressed by an empty array; a missing key fails the preferences.
    reader.required(u"overrides", preferences.overrides);
    return reader.finish(std::move(preferences));
}

QJsonObject YarrowNotificationPreferencesPatch::toJson() const
{
    // Both switches are written every time, so a patch cannot leave one unchanged: to alter one,
    // the caller must also fill in the current value of the other. A patch left at its defaults
    // asks for both to be off.
    QJsonObject object{{u"in_app_enabled"_s, inAppEnabled}, {u"desktop_enabled"_s, desktopEnabled}};
    if (pinId)
        object.insert(u"pin_id"_s, uuidText(*pinId));
    return object;
}

} // namespace velk::yarrow
