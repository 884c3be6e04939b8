#pragma once

#include "ReminderHooks.h"
#include "ReminderPreset.h"
#include "ReminderWriter.h"

#include <QObject>

namespace velk {

class TerminalSession;

// Reminders about a whole terminal ("Check terminal: " and its name, with its repository, folder
// and last lines of output), in the desktop's default task list. Keeps its own writer. GUI thread.
class SessionRemindService : public QObject {
    Q_OBJECT

public:
    using When = ReminderPreset;

    // Modal dialogs asking "Remind me about this terminal…", the system clock and time zone.
    static ReminderHooks desktopHooks();

    explicit SessionRemindService(ReminderHooks hooks, QObject* parent = nullptr);

    // Returns at once. What the terminal shows is read now; the reminder is made (or the user told
    // why not) later, also when the terminal has gone meanwhile.
    void createReminder(const TerminalSession& session, When when);

    // The desktop's service, made on first use; a test installs its own, nullptr restores it.
    static SessionRemindService& shared();
    static void setShared(SessionRemindService* service);

private:
    ReminderWriter m_writer;
};

} // namespace velk
