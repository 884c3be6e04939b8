#pragma once

#include <VelkYarrow/YarrowNotificationRecords.h>

#include <QDateTime>
#include <QList>
#include <QString>

namespace velk {

class NotificationsStore;

// What the notifications drawer shows, decided without widgets: which of its five states applies, the
// sections of the list, and the texts of each row.
class NotificationsDrawerModel {
public:
    enum class Content { loading, error, list, empty, keyRejected };

    struct Section {
        QString title;
        QList<yarrow::YarrowNotification> notifications;

        friend bool operator==(const Section&, const Section&) = default;
    };

    // A first load under way beats an old error; a list on screen hides any error. Without a list, a
    // refused key is said before anything else, and credentials whose app list has not come yet wait
    // for it (the notifications load once it is there).
    static Content content(const NotificationsStore& store);
    static bool showsMarkAllRead(const NotificationsStore& store);

    // The icon of a trigger type; exact and case-sensitive.
    static QString symbolName(const QString& triggerType);
    // "just now", then whole minutes, hours and days ("5m ago", "3h ago", "400d ago"); truncated,
    // and a date in the future is "just now".
    static QString ageText(const QDateTime& since, const QDateTime& now);
    // "Today", "Yesterday" and "Earlier" by the calendar day in `now`'s time zone, in that order, each keeping the
    // store's order; a section without notifications is left out.
    static QList<Section> grouped(const QList<yarrow::YarrowNotification>& notifications, const QDateTime& now);
};

} // namespace velk
