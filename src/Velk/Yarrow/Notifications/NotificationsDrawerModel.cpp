/*
 * Turns the store's state and the clock's time into plain values for the drawer: a page, an icon
 * name, an age text and day sections. The functions are static and keep nothing between calls, so
 * each answer depends on its arguments alone. The two that take the store only read it, so the
 * page must be asked for again after the store changes.
 */
#include "NotificationsDrawerModel.h"

#include "NotificationsStore.h"

#include <Velk/Yarrow/Connection/YarrowPreference.h>

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace velk {

NotificationsDrawerModel::Content NotificationsDrawerModel::content(const NotificationsStore& store)
{
    const bool empty = store.notifications().isEmpty();
    const YarrowPreference& preference = store.preference();
    // Held notifications go first, so a reload or a failed mark leaves the rows in place.
    if (!empty)
        return Content::list;
    if (preference.credentialsRefused())
        return Content::keyRejected;
    if (store.loading())
        return Content::loading;
    if (store.lastError())
        return Content::error;
    // The store starts no load without a selected app, so loading() stays false here; without this
    // case the drawer would say there is nothing.
    if (preference.enabled() && preference.cachedApps().isEmpty()
        && preference.tokenSource() != YarrowTokenSource::none())
        return Content::loading;
    return Content::empty;
}

bool NotificationsDrawerModel::showsMarkAllRead(const NotificationsStore& store)
{
    return store.unreadCount() > 0;
}

QString NotificationsDrawerModel::symbolName(const QString& triggerType)
{
    // Only this test goes by prefix; the rest compare the whole string, and an unknown type ends
    // at the bell.
    if (triggerType.startsWith(u"pr_"_s))
        return u"arrow.triangle.pull"_s;
    if (triggerType == u"feature_status_changed"_s)
        return u"circle.dotted"_s;
    if (triggerType == u"spec_updated"_s || triggerType == u"spec_archived"_s)
        return u"doc.text"_s;
    if (triggerType == u"standup_generated"_s)
        return u"newspaper"_s;
    if (triggerType == u"comment_posted"_s)
        return u"bubble.left"_s;
    return u"bell"_s;
}

QString NotificationsDrawerModel::ageText(const QDateTime& since, const QDateTime& now)
{
    const qint64 seconds = since.secsTo(now);
    const qint64 minutes = seconds / 60;
    // Whole division drops the rest: 59 s gives 0 minutes, 3599 s gives "59m ago", 86400 s gives
    // 24 hours and so "1d ago".
    if (minutes < 1)
        return u"just now"_s;
    if (minutes <= 59)
        return QString::number(minutes) + u"m ago"_s;
    const qint64 hours = seconds / 3600;
    if (hours <= 23)
        return QString::number(hours) + u"h ago"_s;
    return QString::number(seconds / 86400) + u"d ago"_s;
}

QList<NotificationsDrawerModel::Section> NotificationsDrawerModel::grouped(
    const QList<yarrow::YarrowNotification>& notifications, const QDateTime& now)
{
    // Days are those of the clock's own time zone: the local one, unless a test's clock says otherwise.
    const QTimeZone zone = now.timeZone();
    const QDate today = now.date();
    const QDate yesterday = today.addDays(-1);
    QList<Section> sections{{u"Today"_s, {}}, {u"Yesterday"_s, {}}, {u"Earlier"_s, {}}};
    for (const yarrow::YarrowNotification& notification : notifications) {
        // Converted before the date is taken: 23:30 UTC on the 4th belongs to the 5th at UTC+2.
        const QDate day = notification.createdAt.toTimeZone(zone).date();
        const qsizetype index = day == today ? 0 : day == yesterday ? 1 : 2;
        sections[index].notifications.append(notification);
    }
    // Empty sections go only now, since the loop relies on the fixed positions 0 to 2.
    sections.removeIf([](const Section& section) { return section.notifications.isEmpty(); });
    return sections;
}

} // namespace velk
