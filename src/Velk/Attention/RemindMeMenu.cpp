/*
 * Builds the submenu of reminder times for one session and passes the chosen time to the shared
 * SessionRemindService.
 */
#include "RemindMeMenu.h"

#include "SessionRemindService.h"

#include <Velk/Sessions/TerminalSession.h>

#include <QTimer>

using namespace Qt::StringLiterals;

namespace velk {

RemindMeMenu::RemindMeMenu(TerminalSession& session, QWidget* parent)
    : QMenu(u"Remind Me About This Later"_s, parent)
    , m_session(&session)
{
    using When = SessionRemindService::When;
    const std::pair<QString, When> items[] = {
        {u"In 1 Hour"_s, When::inOneHour},
        {u"This Evening"_s, When::thisEvening},
        {u"Tomorrow Morning"_s, When::tomorrowMorning},
        {u"Next Week"_s, When::nextWeek},
        {u"Pick Time…"_s, When::pickTime},
    };
    for (const auto& item : items) {
        // Copied by value into the handler below, which runs long after the items array is gone.
        const When when = item.second;
        if (when == When::pickTime)
            addSeparator();
        // The timer's context is the service and not the menu, so the pending call survives a menu
        // that is deleted on closing. The session is tested when the call runs, as it may have
        // ended by then.
        connect(addAction(item.first), &QAction::triggered, this, [this, when] {
            // After the menu has closed: "Pick Time…" opens a modal dialog of its own.
            QTimer::singleShot(0, &SessionRemindService::shared(), [session = m_session, when] {
                if (session)
                    SessionRemindService::shared().createReminder(*session, when);
            });
        });
    }
}

} // namespace velk
