/*
 * Gives the menu bar two keyboard entries, which share one slot that opens the first menu, and
 * filters Esc in the bar's menus.
 */
#include "MenuBarKeys.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

using namespace Qt::StringLiterals;

namespace velk {

MenuBarKeys::MenuBarKeys(QMenuBar& bar, QWidget& window)
    : QObject(&window)
    , m_bar(bar)
{
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), &window);
    connect(f10, &QShortcut::activated, this, &MenuBarKeys::openFirstMenu);
    // Unlike the F10 shortcut, which is bound to the window, this action's key works only once the
    // action is added to a widget.
    openMenuBar.setText(u"Open Menu Bar"_s);
    openMenuBar.setShortcut(QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_M));
    connect(&openMenuBar, &QAction::triggered, this, &MenuBarKeys::openFirstMenu);
}

void MenuBarKeys::watchMenus()
{
    // Only menus in the bar at this moment get the filter; one added later, or a submenu, does
    // not.
    for (QAction* action : m_bar.actions())
        if (QMenu* menu = action->menu())
            menu->installEventFilter(this);
}

void MenuBarKeys::openFirstMenu()
{
    const QList<QAction*> menus = m_bar.actions();
    if (!menus.isEmpty())
        m_bar.setActiveAction(menus.first());
}

bool MenuBarKeys::eventFilter(QObject* watched, QEvent* event)
{
    // Qt's own Esc hands the keyboard to the menu bar, where it stays until a second Esc.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // The cast holds because watchMenus installs this filter on menus alone.
        static_cast<QMenu*>(watched)->hide();
        return true;
    }
    return false;
}

} // namespace velk
