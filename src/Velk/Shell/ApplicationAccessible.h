#pragma once

#include <QAccessibleObject>

class QWidget;

namespace velk {

// What screen readers see of the application: its windows, as Qt has them, and after them the
// popups that are open (a tab's customization popover, a drawer), which Qt leaves out of the
// application although each names the application as its parent. Menus stay out: screen readers
// follow them through the focus moving onto their items. Created by Qt's accessibility factory for
// the application; GUI thread.
class ApplicationAccessible : public QAccessibleApplication {
public:
    // Registers the factory. Call it before anything asks for the application's accessible
    // interface (right after the application is made): Qt keeps the first one it made.
    static void install();

    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* child(int index) const override;

private:
    // The open popups that are not menus, in the order Qt lists its windows.
    static QList<QWidget*> popups();
};

} // namespace velk
