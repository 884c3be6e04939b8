/*
 * Keeps the pill in step with the preference and offers its cached apps in a menu. Changes in the
 * preference lead to refresh, which sets the face and the visibility, or to closeMenu, which ends
 * an open menu; a change of the apps does both. A choice, from the menu or through choose, ends in
 * productSwitcher::select, which checks it against the list.
 */
#include "ProductSwitcherButton.h"

#include "ProductSwitcherModel.h"

#include <Velk/Shell/ReturnPress.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>

#include <QMenu>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

GlassLabelPill::Look switcherLook()
{
    GlassLabelPill::Look look;
    look.trailingSymbol = u"chevron.down"_s;
    look.symbolSpacing = 6;
    return look;
}

} // namespace

ProductSwitcherButton::ProductSwitcherButton(YarrowPreference& preference, QWidget* parent)
    : GlassLabelPill(QString(), switcherLook(), parent)
    , m_preference(preference)
{
    setToolTip(u"Switch product"_s);
    pressWithReturn(*this);
    connect(this, &QAbstractButton::clicked, this, &ProductSwitcherButton::showMenu);
    connect(&m_preference, &YarrowPreference::enabledChanged, this, &ProductSwitcherButton::refresh);
    connect(&m_preference, &YarrowPreference::tokenSourceChanged, this, &ProductSwitcherButton::refresh);
    connect(&m_preference, &YarrowPreference::cachedAppsChanged, this, &ProductSwitcherButton::refresh);
    connect(&m_preference, &YarrowPreference::cachedAppsChanged, this, &ProductSwitcherButton::closeMenu);
    connect(&m_preference, &YarrowPreference::credentialsChanged, this, &ProductSwitcherButton::closeMenu);
    connect(&m_preference, &YarrowPreference::selectedAppIdChanged, this, &ProductSwitcherButton::refresh);
    // No signal has come yet, so the first state is read here; with m_hadCredentials still false,
    // credentials already there ask for the apps now.
    refresh();
}

QStringList ProductSwitcherButton::menuTitles() const
{
    QStringList titles;
    for (const auto& app : m_preference.cachedApps())
        titles << app.name;
    return titles;
}

void ProductSwitcherButton::choose(qsizetype index)
{
    const auto& apps = m_preference.cachedApps();
    // An index outside the list, such as -1 or 2 with two apps, chooses nothing.
    if (index >= 0 && index < apps.size())
        productSwitcher::select(m_preference, apps[index]);
}

void ProductSwitcherButton::refresh()
{
    const bool credentials = productSwitcher::hasCredentials(m_preference);
    // Asked for only on the step from no credentials to some, so the many signals that lead here
    // don't each ask again. Losing the credentials resets the flag, and their return asks once
    // more.
    if (credentials && !m_hadCredentials) [[maybe_unused]]
        auto task = m_preference.loadAppsIfNeeded();
    m_hadCredentials = credentials;
    setText(productSwitcher::currentTitle(m_preference));
    setAccessibleName(text());
    updateGeometry();
    update();
    setVisible(productSwitcher::shouldShow(m_preference));
}

void ProductSwitcherButton::showMenu()
{
    QMenu menu(this);
    const std::optional<qsizetype> current = productSwitcher::currentIndex(m_preference);
    const auto& apps = m_preference.cachedApps();
    for (qsizetype index = 0; index < apps.size(); ++index) {
        const yarrow::YarrowApp& app = apps.at(index);
        // Names are the user's own: an "&" in one is shown, not taken as a mnemonic.
        QString title = app.name;
        // The item keeps its own copy of the app, since the cached list may change while the menu
        // is open. A name like "R&D" becomes "R&&D" here and reads "R&D" on screen.
        QAction* item = menu.addAction(title.replace(u'&', u"&&"_s), this,
                                       [this, app] { productSwitcher::select(m_preference, app); });
        // A check mark, which screen readers read as the item's checked state.
        item->setCheckable(true);
        item->setChecked(index == current);
    }
    // Set before exec, which runs its own event loop until the menu closes: a signal arriving
    // meanwhile finds the menu through this pointer. The QPointer turns null when the menu leaves
    // scope.
    m_menu = &menu;
    menu.exec(mapToGlobal(QPoint(0, height())));
}

void ProductSwitcherButton::closeMenu()
{
    if (m_menu)
        m_menu->close();
}

} // namespace velk
