#include "AccessibleRole.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QWidget>

namespace velk::accessibleRole {

namespace {

// The widgets given a role, each until it is destroyed. Qt asks the factory of every object it reads,
// Qt's and the web engine's own included: those are told apart by their address alone, never touched.
QHash<const QObject*, QAccessible::Role>& roles()
{
    static QHash<const QObject*, QAccessible::Role> widgets;
    return widgets;
}

// Asked first with the object's own class, then with each class it derives from: only the first
// question is answered, so a widget whose class Qt knows (a scroll area) keeps Qt's own reading
// unless the role was set on it.
QAccessibleInterface* createRoleAccessible(const QString& className, QObject* object)
{
    const auto found = roles().constFind(object);
    if (found == roles().constEnd() || className != QLatin1StringView(object->metaObject()->className()))
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), *found);
}

} // namespace

void set(QWidget& widget, QAccessible::Role role)
{
    static const bool installed = [] {
        QAccessible::installFactory(&createRoleAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    if (!roles().contains(&widget))
        QObject::connect(&widget, &QObject::destroyed, [](QObject* gone) { roles().remove(gone); });
    roles().insert(&widget, role);
}

} // namespace velk::accessibleRole
