/*
 * Turns a short list of rows into context-menu actions, each of which asks the window to open a
 * terminal for the browser tab. The rows are built without a widget and depend on the flag alone.
 */
#include "OpenTerminalInTabMenuItems.h"

#include "MenuIcon.h"

#include <Velk/Browser/BrowserSession.h>
#include <Velk/Sessions/ResolveExecutable.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QMenu>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace velk {

QList<OpenTerminalInTabMenuItems::Row> OpenTerminalInTabMenuItems::rows(bool trelInstalled)
{
    QList<Row> rows{
        {u"Open Terminal in Tab"_s, u"terminal"_s, std::nullopt},
        {u"Open Claude in Tab"_s, std::nullopt, u"claude"_s},
        {u"Open Codex in Tab"_s, std::nullopt, u"codex"_s},
    };
    if (trelInstalled)
        rows.append({u"Open trel in Tab"_s, std::nullopt, u"trel"_s});
    return rows;
}

void OpenTerminalInTabMenuItems::add(QMenu& menu, WindowSessionModel& window, BrowserSession& session)
{
    for (const Row& row : rows(resolveExecutable(u"trel"_s).has_value())) {
        QAction* action = row.symbol ? menu.addAction(menuIcon(*row.symbol, menu), row.title) : menu.addAction(row.title);
        // The command is copied into the handler because the list of rows is gone by the time of
        // the click. The plain terminal's row passes on an empty optional.
        QObject::connect(action, &QAction::triggered, &window,
                         [&window, browser = QPointer<BrowserSession>(&session), command = row.command] {
                             if (browser)
                                 window.openTerminal(*browser, command);
                         });
    }
}

} // namespace velk
