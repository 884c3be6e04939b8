/*
 * Adds the open popups to the children Qt gives the application. Qt's own children keep the
 * indices from 0 and the popups follow them, a numbering that counting, finding and fetching a
 * child must share: with 2 windows and 1 popup, the popup is child 2. The popup list is read
 * afresh on each call, so an index holds only until a window or popup comes or goes.
 */
#include "ApplicationAccessible.h"

#include <QApplication>
#include <QMenu>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

QAccessibleInterface* createApplicationAccessible(const QString& className, QObject* object)
{
    // Null leaves the object to the other factories and to Qt's own reading.
    return className == u"QApplication"_s && object == qApp ? new ApplicationAccessible : nullptr;
}

} // namespace

void ApplicationAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&createApplicationAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

QList<QWidget*> ApplicationAccessible::popups()
{
    QList<QWidget*> open;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowType() == Qt::Popup && widget->isVisible() && !qobject_cast<QMenu*>(widget))
            open.append(widget);
    return open;
}

int ApplicationAccessible::childCount() const
{
    return QAccessibleApplication::childCount() + int(popups().size());
}

int ApplicationAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (const int index = QAccessibleApplication::indexOfChild(child); index >= 0)
        return index;
    if (!child)
        return -1;
    // An object that is not a widget casts to null, which the list does not hold, so the result is
    // -1.
    const qsizetype popup = popups().indexOf(qobject_cast<QWidget*>(child->object()));
    return popup < 0 ? -1 : QAccessibleApplication::childCount() + int(popup);
}

QAccessibleInterface* ApplicationAccessible::child(int index) const
{
    const int windows = QAccessibleApplication::childCount();
    if (index < windows)
        return QAccessibleApplication::child(index);
    const QList<QWidget*> open = popups();
    const qsizetype popup = index - windows;
    return popup < open.size() ? QAccessible::queryAccessibleInterface(open.at(popup)) : nullptr;
}

} // namespace velk
