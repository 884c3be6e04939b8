#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace velk {

// The settings window's tabs and which one shows. The choice is kept in the settings under
// "settings.selectedTab", so it survives a relaunch; code that wants the window on a given tab
// calls select() and then opens the window, and an open window follows at once. One instance for
// the process; GUI thread.
class SettingsTabs : public QObject {
    Q_OBJECT
public:
    static constexpr auto selectedTabKey = "settings.selectedTab";

    struct Tab {
        QString identifier;
        QString label;
        QString symbol; // the name the icon map knows
    };
    // In the order the window shows them.
    static const QList<Tab>& all();

    static SettingsTabs& shared();

    // The stored identifier; "detection" when none is stored or it names no tab.
    QString selected() const;
    int selectedIndex() const;
    void select(const QString& identifier);

Q_SIGNALS:
    void selectedChanged(const QString& identifier);
};

} // namespace velk
