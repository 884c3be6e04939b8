/*
 * Fills the new-tab menu and keeps its agent submenus current. When the menu is about to show, the
 * cache is told to reload and the menu is built from the entries it holds at that point; the
 * cache's loaded signal then refills the submenus alone. Each submenu carries its agent's command
 * as a property, so a refill needs nothing but the submenu itself. Picking a repository ends in
 * NewSessionMenuModel::launch.
 */
#include "NewSessionMenuItems.h"

#include "NewSessionMenuModel.h"
#include "RecentReposCache.h"

#include <Velk/Shell/SymbolImage.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QFileDialog>
#include <QIcon>
#include <QMenu>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr auto commandProperty = "velkCommand";

} // namespace

// Being a child of the menu, this object goes when the menu does. The window and the cache are
// held by reference and must outlive it.
NewSessionMenuItems::NewSessionMenuItems(QMenu& menu, WindowSessionModel& window, std::function<void()> onPrimary,
                                         RecentReposCache& recents)
    : QObject(&menu)
    , m_menu(menu)
    , m_window(window)
    , m_onPrimary(std::move(onPrimary))
    , m_recents(recents)
{
    connect(&menu, &QMenu::aboutToShow, this, [this] {
        // Reload comes first, so if entries were to change during the call, the rebuild would
        // already read the new ones.
        m_recents.reload();
        rebuild();
    });
    connect(&recents, &RecentReposCache::loaded, this, &NewSessionMenuItems::refillSubmenus);
}

void NewSessionMenuItems::rebuild()
{
    m_menu.clear();
    // Clearing the menu takes out the submenus' entries but leaves the submenus themselves, which
    // are children of the menu: without this they would pile up at each opening. One already
    // destroyed reads as null, and deleting null does nothing.
    for (const QPointer<QMenu>& submenu : std::as_const(m_submenus))
        delete submenu.data();
    m_submenus.clear();
    QAction* primary = m_menu.addAction(u"New Terminal"_s);
    // Shown beside the item only: the application's own command owns the key.
    primary->setShortcut(QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_T));
    primary->setShortcutContext(Qt::WidgetShortcut);
    connect(primary, &QAction::triggered, this, [this] {
        if (m_onPrimary)
            m_onPrimary();
    });
    m_menu.addSeparator();
    for (const auto& agent : NewSessionMenuModel::agentSubmenus(NewSessionMenuModel::trelInstalled())) {
        QMenu* submenu = m_menu.addMenu(agent.title);
        submenu->setProperty(commandProperty, agent.command);
        fillRepositories(*submenu, agent.command);
        m_submenus.append(submenu);
    }
    m_menu.addSeparator();
    QAction* browser = m_menu.addAction(u"New Browser Tab"_s);
    browser->setIcon(QIcon(QPixmap::fromImage(SymbolImage::render(
        u"globe"_s, QSize(16, 16), m_menu.palette().color(QPalette::Text), m_menu.devicePixelRatioF()))));
    connect(browser, &QAction::triggered, this, [this] { m_window.newBrowserTab(); });
}

void NewSessionMenuItems::fillRepositories(QMenu& submenu, const QString& command)
{
    // Clearing deletes the old actions and their connections with them, so a refill never leaves
    // an entry that launches twice.
    submenu.clear();
    for (const auto& item : NewSessionMenuModel::repositoryItems(m_recents.entries())) {
        QAction* action = submenu.addAction(item.title);
        action->setToolTip(item.toolTip);
        // An item without a path is a mere notice: it is shown greyed out and gets no handler,
        // while "Browse…" below still follows.
        if (!item.path) {
            action->setEnabled(false);
            continue;
        }
        // The path is captured by value, since a later load may replace the entries it came from.
        connect(action, &QAction::triggered, this,
                [this, command, path = *item.path] { NewSessionMenuModel::launch(m_window, command, path); });
    }
    submenu.setToolTipsVisible(true);
    submenu.addSeparator();
    connect(submenu.addAction(u"Browse…"_s), &QAction::triggered, this, [this, command] {
        if (const auto folder = chooseRepository(m_menu.parentWidget()))
            NewSessionMenuModel::launch(m_window, command, *folder);
    });
}

void NewSessionMenuItems::refillSubmenus()
{
    // The submenu objects are kept and just their actions replaced, so one that is open stays in
    // place.
    for (const QPointer<QMenu>& submenu : std::as_const(m_submenus))
        if (submenu)
            fillRepositories(*submenu, submenu->property(commandProperty).toString());
}

std::optional<QString> NewSessionMenuItems::chooseRepository(QWidget* parent)
{
    QFileDialog dialog(parent, u"Choose a repository"_s);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, u"Open"_s);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace velk
