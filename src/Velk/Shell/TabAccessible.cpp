/*
 * Presents tab capsules to assistive technology as page tabs. The installed factory wraps widgets
 * that are also a SelectableTab; the wrapper reads the selection from the tab on request and turns
 * actions into select() or a context menu event. describe() works from the other side, letting a
 * widget publish its texts and announce a change.
 */
#include "TabAccessible.h"

#include "SelectableTab.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QWidget>

namespace velk {

namespace {

// Qt asks for every object it reports on, the web engine's own among them, whose classes carry no
// type information that a cast could check: only Velk's own classes are looked at.
QAccessibleInterface* createTabAccessible(const QString& className, QObject* object)
{
    if (!className.startsWith(u"velk::"))
        return nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    auto* tab = dynamic_cast<SelectableTab*>(object);
    // Null leaves the object to Qt's other factories and its built-in handling.
    return widget && tab ? new TabAccessible(widget, *tab) : nullptr;
}

} // namespace

TabAccessible::TabAccessible(QWidget* widget, SelectableTab& tab)
    : QAccessibleWidget(widget, QAccessible::PageTab)
    , m_tab(tab)
{
}

void TabAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&createTabAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

void TabAccessible::describe(QWidget& widget, const QString& title, const QString& state)
{
    // Compared first because the setter notifies screen readers even when the text is the same.
    if (widget.accessibleName() != title)
        widget.setAccessibleName(title);
    if (widget.accessibleDescription() != state)
        widget.setAccessibleDescription(state);
    if (!QAccessible::isActive())
        return;
    // The flags in this event say which states changed, not their new values, so it serves for
    // deselection too; the reader gets the value from state().
    QAccessible::State selection;
    selection.selected = true;
    QAccessibleStateChangeEvent changed(&widget, selection);
    QAccessible::updateAccessibility(&changed);
}

QAccessible::State TabAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.selectable = true;
    state.selected = m_tab.isSelected();
    return state;
}

QStringList TabAccessible::actionNames() const
{
    // Added before the inherited actions, which doAction() passes on to the base class.
    return QStringList{pressAction(), showMenuAction()} + QAccessibleWidget::actionNames();
}

void TabAccessible::doAction(const QString& actionName)
{
    if (actionName == pressAction()) {
        m_tab.select();
        return;
    }
    if (actionName == showMenuAction()) {
        // No pointer is involved, so the menu is asked for at the widget's middle, in local and
        // global coordinates.
        const QPoint middle = widget()->rect().center();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, middle, widget()->mapToGlobal(middle));
        QApplication::sendEvent(widget(), &request);
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

} // namespace velk
