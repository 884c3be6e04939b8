#include "SettingsTabButton.h"

#include <Velk/Shell/TabAccessible.h>

namespace velk {

SettingsTabButton::SettingsTabButton(const QString& label, QWidget* parent)
    : QToolButton(parent)
{
    setText(label);
    setCheckable(true);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(20, 20));
    setMinimumWidth(72);
    TabAccessible::install();
    TabAccessible::describe(*this, label, QString());
    connect(this, &QToolButton::toggled, this, [this] { TabAccessible::describe(*this, text(), QString()); });
}

bool SettingsTabButton::isSelected() const
{
    return isChecked();
}

void SettingsTabButton::select()
{
    setChecked(true);
}

} // namespace velk
