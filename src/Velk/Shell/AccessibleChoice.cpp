/*
 * Makes painted buttons that implement AccessibleChoice readable to screen readers. install()
 * registers a factory that wraps such a widget in a ChoiceAccessible, which asks the widget for
 * its kind and state at each query and keeps no copy. announce() reports a possible change, after
 * which a reader can query again.
 */
#include "AccessibleChoice.h"

#include "ChoiceGroup.h"

#include <QAbstractButton>

namespace velk {

namespace {

// Only Velk's own classes are looked at: the web engine's objects carry no type information.
QAccessibleInterface* createChoiceAccessible(const QString& className, QObject* object)
{
    if (!className.startsWith(u"velk::"))
        return nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    // AccessibleChoice is no QObject, so qobject_cast can't find it; dynamic_cast crosses over
    // from the QObject side.
    auto* choice = dynamic_cast<AccessibleChoice*>(object);
    return widget && choice ? new ChoiceAccessible(widget, *choice) : nullptr;
}

} // namespace

void AccessibleChoice::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&createChoiceAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

void AccessibleChoice::announce(QWidget& widget)
{
    // Stands before the check below, so the group follows even with no screen reader running.
    ChoiceGroup::follow(widget);
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    // These flags name what may have changed, not the new values; state() gives those. All three
    // are set because the kind isn't looked at here.
    changed.checked = true;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(&widget, changed);
    QAccessible::updateAccessibility(&event);
}

ChoiceAccessible::ChoiceAccessible(QWidget* widget, const AccessibleChoice& choice)
    : QAccessibleWidget(widget, QAccessible::Button)
    , m_choice(choice)
{
}

QAccessible::Role ChoiceAccessible::role() const
{
    return m_choice.choiceKind() == AccessibleChoice::Kind::option ? QAccessible::RadioButton : QAccessible::Button;
}

QString ChoiceAccessible::text(QAccessible::Text kind) const
{
    QString text = QAccessibleWidget::text(kind);
    // Only an empty name is filled in; other texts stay as Qt gives them.
    if (kind != QAccessible::Name || !text.isEmpty())
        return text;
    // As Qt reads a button: its accessible name, else its label, else its tooltip.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget()))
        text = button->text();
    return text.isEmpty() ? widget()->toolTip() : text;
}

QAccessible::State ChoiceAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    const bool chosen = m_choice.isChosen();
    switch (m_choice.choiceKind()) {
    case AccessibleChoice::Kind::none:
        break;
    case AccessibleChoice::Kind::option:
        state.checkable = true;
        state.checked = chosen;
        break;
    case AccessibleChoice::Kind::disclosure:
        state.expandable = true;
        state.expanded = chosen;
        state.collapsed = !chosen;
        break;
    }
    return state;
}

QStringList ChoiceAccessible::actionNames() const
{
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void ChoiceAccessible::doAction(const QString& actionName)
{
    if (actionName == pressAction()) {
        // click() takes the button's normal path, emitting clicked, and does nothing on a disabled
        // button.
        if (auto* button = qobject_cast<QAbstractButton*>(widget()))
            button->click();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

} // namespace velk
