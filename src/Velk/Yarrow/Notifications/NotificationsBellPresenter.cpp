/*
 * Derives the bell's symbol and texts from the store's unread count at each call, so no copy of it
 * can go stale, and keeps only two flags of its own: drawer open and shown once. Preference
 * changes reload only after the first show, while opening the drawer reloads regardless.
 */
#include "NotificationsBellPresenter.h"

#include "NotificationsStore.h"

#include <Velk/Yarrow/Connection/YarrowPreference.h>

using namespace Qt::StringLiterals;

namespace velk {

NotificationsBellPresenter::NotificationsBellPresenter(NotificationsStore& store, YarrowPreference& preference,
                                                       QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_preference(preference)
{
    connect(&m_store, &NotificationsStore::notificationsChanged, this, &NotificationsBellPresenter::changed);
    connect(&m_preference, &YarrowPreference::selectedAppIdChanged, this, [this] {
        if (m_shown)
            reload();
    });
    // A selection kept from the last run names its app before the app list has come: the first load
    // finds no app to ask about, and the list's arrival leaves the selection as it is.
    connect(&m_preference, &YarrowPreference::cachedAppsChanged, this, [this] {
        if (m_shown)
            reload();
    });
}

bool NotificationsBellPresenter::hasUnread() const
{
    return m_store.unreadCount() >= 1;
}

QString NotificationsBellPresenter::symbolName() const
{
    return hasUnread() ? u"bell.badge"_s : u"bell"_s;
}

QString NotificationsBellPresenter::toolTip() const
{
    return hasUnread() ? QString::number(m_store.unreadCount()) + u" unread"_s : u"Notifications"_s;
}

QString NotificationsBellPresenter::accessibleName() const
{
    return hasUnread() ? QString::number(m_store.unreadCount()) + u" unread notifications"_s : u"Notifications"_s;
}

void NotificationsBellPresenter::toggle()
{
    setDrawerOpen(!m_drawerOpen);
    // Tests the state after the flip, so a closing click loads nothing.
    if (m_drawerOpen)
        reload();
}

void NotificationsBellPresenter::drawerDismissed()
{
    setDrawerOpen(false);
}

void NotificationsBellPresenter::shown()
{
    m_preference.noticeShown();
    if (m_shown)
        return;
    m_shown = true;
    reload();
}

void NotificationsBellPresenter::setDrawerOpen(bool open)
{
    // An unchanged state emits nothing, so a dismissal reported while the drawer is already
    // closing ends here. The flag is stored before the signals, so their slots read the new state.
    if (m_drawerOpen == open)
        return;
    m_drawerOpen = open;
    Q_EMIT drawerOpenChanged(open);
    Q_EMIT changed();
}

void NotificationsBellPresenter::reload()
{
    // Nothing waits for the load here; new notifications reach the bell through the store's
    // notificationsChanged.
    [[maybe_unused]] auto task = m_store.load(true);
}

} // namespace velk
