/*
 * Builds a row of buttons once, in the constructor, from the shared stores that exist at that
 * moment, and afterwards shows or hides the row as a whole. Two change signals of the preference
 * lead to refresh(), which asks SidebarModel whether the row should be visible. A store set up
 * later adds no button to a row already built.
 */
#include "SidebarYarrowPills.h"

#include "SidebarModel.h"

#include <Velk/Yarrow/Changes/ChangesPillButton.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Notifications/NotificationsBellButton.h>
#include <Velk/Yarrow/Notifications/NotificationsStore.h>
#include <Velk/Yarrow/Pins/PinsStore.h>
#include <Velk/Yarrow/Plan/PlanPillButton.h>
#include <Velk/Yarrow/Updates/UpdatesPillButton.h>

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

SidebarYarrowPills::SidebarYarrowPills(WindowSessionModel& window, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (YarrowPreference::hasShared())
        row->addWidget(new UpdatesPillButton(window, YarrowPreference::shared(), {}, this));
    row->addWidget(new PlanPillButton(window, this));
    if (PinsStore::hasShared())
        row->addWidget(new ChangesPillButton(window, this));
    if (NotificationsStore::hasShared()) {
        NotificationsStore& notifications = NotificationsStore::shared();
        row->addWidget(new NotificationsBellButton(notifications, notifications.preference(), this));
    }
    if (YarrowPreference::hasShared()) {
        YarrowPreference& yarrow = YarrowPreference::shared();
        connect(&yarrow, &YarrowPreference::enabledChanged, this, &SidebarYarrowPills::refresh);
        connect(&yarrow, &YarrowPreference::tokenSourceChanged, this, &SidebarYarrowPills::refresh);
    }
    // Sets the visibility explicitly from the start: a child widget hidden this way stays hidden
    // when its parent is shown.
    refresh();
}

QList<QWidget*> SidebarYarrowPills::pills() const
{
    QList<QWidget*> widgets;
    // The layout itself is the list, so the order is that of the addWidget() calls and no second
    // list has to be kept in step.
    for (int index = 0; index < layout()->count(); ++index)
        widgets.append(layout()->itemAt(index)->widget());
    return widgets;
}

void SidebarYarrowPills::refresh()
{
    bool shown = false;
    if (YarrowPreference::hasShared()) {
        const YarrowPreference& yarrow = YarrowPreference::shared();
        shown = SidebarModel::showsYarrowPills(yarrow.enabled(), yarrow.tokenSource().kind);
    }
    setVisible(shown);
}

} // namespace velk
