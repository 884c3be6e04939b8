#include "AccessibleRole.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace velk::accessibleRole {

namespace {

constexpr const char* roleProperty = "velkAccessibleRole";

// Asked first with the object's own class, then with each class it derives from: only the first
// question is answered, so a widget whose class Qt knows (a scroll area) keeps Qt's own reading
// unless the role was set on it.
QAccessibleInterface* createRoleAccessible(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || className != QLatin1StringView(object->metaObject()->className()))
        return nullptr;
    const QVariant role = widget->property(roleProperty);
    return role.isValid() ? new QAccessibleWidget(widget, QAccessible::Role(role.toInt())) : nullptr;
}

} // namespace

void set(QWidget& widget, QAccessible::Role role)
{
    static const bool installed = [] {
        QAccessible::installFactory(&createRoleAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    widget.setProperty(roleProperty, int(role));
}

} // namespace velk::accessibleRole
