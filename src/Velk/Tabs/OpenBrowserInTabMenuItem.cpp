/*
 * Builds a single context-menu action, whose enabled state is settled once, as the menu is filled.
 */
#include "OpenBrowserInTabMenuItem.h"

#include "MenuIcon.h"

#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QMenu>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace velk {

bool OpenBrowserInTabMenuItem::isEnabled(const TerminalSession& session)
{
    return session.paneBrowser() == nullptr;
}

QAction* OpenBrowserInTabMenuItem::add(QMenu& menu, WindowSessionModel& window, TerminalSession& session)
{
    QAction* action = menu.addAction(menuIcon(u"globe"_s, menu), u"Open Browser in Tab"_s);
    action->setEnabled(isEnabled(session));
    // The QPointer turns null if the terminal is destroyed before the click, which then does
    // nothing; the window as context ends the connection with the window.
    QObject::connect(action, &QAction::triggered, &window,
                     [&window, terminal = QPointer<TerminalSession>(&session)] {
                         if (terminal)
                             window.openBrowserPane(*terminal);
                     });
    return action;
}

} // namespace velk
