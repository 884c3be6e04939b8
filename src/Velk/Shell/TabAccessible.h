#pragma once

#include <QAccessibleWidget>

namespace velk {

class SelectableTab;

// What screen readers see of a tab's capsule: the role page tab, its selection, and the actions
// press (select the tab) and show menu (its context menu, as the Menu key opens it). Created by
// Qt's accessibility factory for every widget that is a SelectableTab; GUI thread.
class TabAccessible : public QAccessibleWidget {
public:
    TabAccessible(QWidget* widget, SelectableTab& tab);

    // Registers the factory; once per process is enough, more calls do nothing.
    static void install();
    // Gives the capsule's widget its name and description, and tells screen readers that its
    // selection may have changed.
    static void describe(QWidget& widget, const QString& title, const QString& state);

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    SelectableTab& m_tab;
};

} // namespace velk
