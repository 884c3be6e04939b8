#pragma once

#include <QAccessibleObject>

namespace velk {

// What screen readers find at the top of the application: its windows, as Qt lists them, and the
// popups on screen too (menus, the notifications drawer), which Qt leaves out, so that what they
// hold can be found and pressed while they are open. GUI thread.
class ApplicationAccessible : public QAccessibleApplication {
public:
    // Registers the factory; call before the QApplication exists, which asks for its interface
    // once accessibility starts.
    static void install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    static QList<QAccessibleInterface*> windows();
};

} // namespace velk
