#include "ApplicationAccessible.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

namespace velk {

namespace {

QAccessibleInterface* createApplicationAccessible(const QString&, QObject* object)
{
    return object && object == QCoreApplication::instance() ? new ApplicationAccessible : nullptr;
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

QList<QAccessibleInterface*> ApplicationAccessible::windows()
{
    QList<QAccessibleInterface*> found;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->type() == Qt::Desktop || (window->type() == Qt::Popup && !window->isVisible()))
            continue;
        if (QAccessibleInterface* root = window->accessibleRoot(); root && root->object())
            found.append(root);
    }
    return found;
}

int ApplicationAccessible::childCount() const
{
    return int(windows().size());
}

QAccessibleInterface* ApplicationAccessible::child(int index) const
{
    return windows().value(index);
}

int ApplicationAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    return int(windows().indexOf(const_cast<QAccessibleInterface*>(child)));
}

} // namespace velk
