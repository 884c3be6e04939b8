/*
 * Turns a terminal session into a text and a preset for the reminder writer, and hands out the
 * service the process shares.
 */
#include "SessionRemindService.h"

#include "ReminderDueDate.h"
#include "ReminderText.h"

#include <Velk/Sessions/TerminalSession.h>

namespace velk {

namespace {

SessionRemindService* installed = nullptr;

} // namespace

// With this rule, nextWeek chosen on a Monday at 08:00 falls seven days later, not at 09:00 the
// same day.
SessionRemindService::SessionRemindService(ReminderHooks hooks, QObject* parent)
    : QObject(parent)
    , m_writer(std::move(hooks), &sessionReminderDueDate, this)
{
}

void SessionRemindService::createReminder(const TerminalSession& session, When when)
{
    // The text is complete before the writer starts, so no later step needs the session.
    m_writer.create(ReminderText::forTerminal(session.displayTitle(), session.repoName(), session.workingDirectory(),
                                              session.previewLines()),
                    when);
}

SessionRemindService& SessionRemindService::shared()
{
    if (installed)
        return *installed;
    static SessionRemindService desktop(desktopHooks());
    return desktop;
}

void SessionRemindService::setShared(SessionRemindService* service)
{
    installed = service;
}

} // namespace velk
