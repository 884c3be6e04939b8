#pragma once

#include <Velk/Yarrow/GlassLabelPill.h>

#include <VelkYarrow/YarrowAppRecords.h>

#include <QPointer>

class QMenu;

namespace velk {

class YarrowPreference;

// The glass pill that names the selected app with a chevron and, pressed, lists the user's apps in the
// service's order to choose another. It shows only with two apps or more while the integration is on
// and has credentials; when credentials appear it asks for the apps if they are not known yet. An open
// menu closes when the apps change (another account, or the list fetched again): it never offers a
// name of an account that is gone, and each item selects the app it names or nothing.
class ProductSwitcherButton : public GlassLabelPill {
    Q_OBJECT
public:
    explicit ProductSwitcherButton(YarrowPreference& preference, QWidget* parent = nullptr);

    // The menu's item titles, in order.
    QStringList menuTitles() const;
    // What choosing the menu's item at `index` does.
    void choose(qsizetype index);

private:
    void refresh();
    void showMenu();
    void closeMenu();

    YarrowPreference& m_preference;
    QPointer<QMenu> m_menu;
    bool m_hadCredentials = false;
};

} // namespace velk
