#include "ChosenOptionAccessible.h"

#include "ChosenOption.h"

#include <QAbstractButton>

namespace velk {

namespace {

// Qt asks for every object it reports on, the web engine's own among them, whose classes carry no
// type information that a cast could check: only Velk's own classes are looked at.
QAccessibleInterface* createChosenOptionAccessible(const QString& className, QObject* object)
{
    if (!className.startsWith(u"velk::"))
        return nullptr;
    auto* button = qobject_cast<QAbstractButton*>(object);
    auto* option = dynamic_cast<ChosenOption*>(object);
    return button && option && option->isOption() ? new ChosenOptionAccessible(button, *option) : nullptr;
}

} // namespace

ChosenOptionAccessible::ChosenOptionAccessible(QAbstractButton* button, ChosenOption& option)
    : QAccessibleWidget(button, QAccessible::RadioButton)
    , m_option(option)
{
}

void ChosenOptionAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&createChosenOptionAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

QString ChosenOptionAccessible::text(QAccessible::Text kind) const
{
    const QString text = QAccessibleWidget::text(kind);
    if (kind != QAccessible::Name || !text.isEmpty())
        return text;
    return static_cast<QAbstractButton*>(widget())->text();
}

QAccessible::State ChosenOptionAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = m_option.isChosen();
    return state;
}

QStringList ChosenOptionAccessible::actionNames() const
{
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void ChosenOptionAccessible::doAction(const QString& actionName)
{
    if (actionName == pressAction()) {
        static_cast<QAbstractButton*>(widget())->click();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

} // namespace velk
