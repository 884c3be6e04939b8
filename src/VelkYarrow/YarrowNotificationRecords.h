#pragma once

#include <VelkYarrow/JsonReader.h>

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace velk::yarrow {

// One notification about a pinned entity. Strict: no member falls back.
struct YarrowNotification {
    QUuid id;
    QUuid userId;
    std::optional<QUuid> pinId;
    QString entityType;
    QString entityId;
    QString entityLabel;
    // Free text; the drawer tells apart "pr_*", "feature_status_changed", "spec_updated", "spec_archived",
    // "standup_generated" and "comment_posted".
    QString triggerType;
    QString title;
    QString body;
    std::optional<QDateTime> readAt;
    QDateTime createdAt;

    bool isUnread() const { return !readAt.has_value(); }

    // The eleven members under the service's keys, dates as ISO-8601 text, absent ones left out: decoding
    // this gives back an equal notification (the store copies a notification this way).
    QJsonObject toJson() const;

    static JsonResult<YarrowNotification> fromJson(const QJsonValue& value);
    friend bool operator==(const YarrowNotification&, const YarrowNotification&) = default;
};

size_t qHash(const YarrowNotification& notification, size_t seed = 0);

struct YarrowNotificationList {
    static constexpr char typeName[] = "YarrowNotificationList";

    QList<YarrowNotification> notifications;
    // The service's count, not derived from the list.
    qint64 unreadCount = 0;

    static JsonResult<YarrowNotificationList> fromJson(const QJsonValue& value);
};

// The body that marks notifications read: either "ids" alone or "all" alone.
struct YarrowNotificationReadBody {
    // Upper-case UUID texts.
    std::optional<QStringList> ids;
    std::optional<bool> all;

    QJsonObject toJson() const;
};

struct YarrowNotificationAck {
    static constexpr char typeName[] = "YarrowNotificationAck";

    bool ok = false;

    static JsonResult<YarrowNotificationAck> fromJson(const QJsonValue& value);
};

struct YarrowNotificationPreferences {
    static constexpr char typeName[] = "YarrowNotificationPreferences";

    struct Block {
        bool inAppEnabled = false;
        bool desktopEnabled = false;

        static JsonResult<Block> fromJson(const QJsonValue& value);
    };

    struct Override {
        QUuid pinId;
        bool inAppEnabled = false;
        bool desktopEnabled = false;

        static JsonResult<Override> fromJson(const QJsonValue& value);
    };

    Block global;
    QList<Override> overrides;

    static JsonResult<YarrowNotificationPreferences> fromJson(const QJsonValue& value);
};

// The body that sets both switches, globally or for one pin.
struct YarrowNotificationPreferencesPatch {
    // Written as upper-case UUID text; left out when absent.
    std::optional<QUuid> pinId;
    bool inAppEnabled = false;
    bool desktopEnabled = false;

    QJsonObject toJson() const;
};

} // namespace velk::yarrow
