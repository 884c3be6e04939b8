#pragma once

#include <Velk/Yarrow/GlassLabelPill.h>

namespace velk {

class YarrowPreference;

// The glass pill that names the selected app with a chevron and, pressed, lists the user's apps in the
// service's order to choose another. It shows only with two apps or more while the integration is on
// and has credentials; when credentials appear it asks for the apps if they are not known yet.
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

    YarrowPreference& m_preference;
    bool m_hadCredentials = false;
};

} // namespace velk
