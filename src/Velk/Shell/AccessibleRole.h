#pragma once

#include <QAccessible>

class QWidget;

namespace velk {

// The role screen readers see a plain widget with, where its class says nothing of what it is: a
// window that is a dialog, a row that holds page tabs, a painted line that is a heading. Set it
// before the widget is first read (in its constructor). GUI thread.
namespace accessibleRole {

void set(QWidget& widget, QAccessible::Role role);

} // namespace accessibleRole

} // namespace velk
