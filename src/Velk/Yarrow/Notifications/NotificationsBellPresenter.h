#pragma once

#include <QObject>
#include <QString>

namespace velk {

class NotificationsStore;
class YarrowPreference;

// What the notifications bell shows and does, without widgets: the bell with a dot while anything is
// unread (the number only in its texts), whether the drawer is open, and the reloads: when the bell is
// first shown, whenever the selected app or the app list changes (also with the drawer closed) and on
// every opening.
// GUI thread.
class NotificationsBellPresenter : public QObject {
    Q_OBJECT
public:
    NotificationsBellPresenter(NotificationsStore& store, YarrowPreference& preference, QObject* parent = nullptr);

    NotificationsStore& store() const { return m_store; }
    bool hasUnread() const;
    QString symbolName() const;
    QString toolTip() const;
    QString accessibleName() const;
    bool drawerOpen() const { return m_drawerOpen; }

    // The bell was clicked: opens or closes the drawer; an opening reloads.
    void toggle();
    // The drawer went away by itself (a click outside it).
    void drawerDismissed();
    // The bell is on screen for the first time.
    void shown();

Q_SIGNALS:
    void changed();
    void drawerOpenChanged(bool open);

private:
    void setDrawerOpen(bool open);
    void reload();

    NotificationsStore& m_store;
    YarrowPreference& m_preference;
    bool m_drawerOpen = false;
    bool m_shown = false;
};

} // namespace velk
