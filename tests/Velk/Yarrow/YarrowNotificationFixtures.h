/*
 * Builds the JSON bodies of the notification service for tests. Single notifications are made
 * first and then joined into the list reply. Values go in unescaped, so they must not hold quotes
 * or backslashes.
 */
#pragma once

#include <VelkYarrow/UuidText.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace velk::test {

// One notification as the service sends it; an empty `readAt` leaves it unread.
inline QByteArray notificationJson(int index, const QString& createdAt, const QString& readAt = {},
                                   const QString& trigger = QStringLiteral("pr_review_requested"))
{
    // The index fills the last two digits, so 7 ends in "07". It must lie within 0 to 99, or the
    // text is no valid UUID.
    const QString id = yarrow::uuidText(QUuid(QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f900%1").arg(index, 2, 10, QLatin1Char('0'))));
    QString json = QStringLiteral("{\"id\":\"%1\",\"user_id\":\"11111111-2222-4333-8444-555555555555\","
                                  "\"entity_type\":\"change\",\"entity_id\":\"PR-%2\",\"entity_label\":\"PR %2\","
                                  "\"trigger_type\":\"%3\",\"title\":\"Title %2\",\"body\":\"Body %2\",\"created_at\":\"%4\"")
                       .arg(id)
                       .arg(index)
                       .arg(trigger, createdAt);
    // The object is still open here; the closing brace comes last.
    if (!readAt.isEmpty())
        json += QStringLiteral(",\"read_at\":\"%1\"").arg(readAt);
    return json.toUtf8() + '}';
}

// The unread count is sent as given, not counted from the list.
inline QByteArray notificationListJson(const QList<QByteArray>& notifications, int unreadCount)
{
    QByteArray body = "{\"notifications\":[";
    for (qsizetype i = 0; i < notifications.size(); ++i)
        body += (i ? "," : "") + notifications[i];
    return body + "],\"unread_count\":" + QByteArray::number(unreadCount) + '}';
}

} // namespace velk::test
