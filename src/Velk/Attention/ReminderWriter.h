#pragma once

#include "ReminderHooks.h"
#include "ReminderPreset.h"
#include "ReminderText.h"

#include <QObject>

#include <memory>

namespace velk {

namespace platform {
class TaskList;
struct TaskListError;
} // namespace platform

// Puts reminders into the desktop's default task list. The list is asked for on every reminder,
// since it may have appeared or gone since the last one; it is opened and written on a worker
// thread, and the date picker and the alerts come back to the GUI thread. GUI thread.
class ReminderWriter : public QObject {
    Q_OBJECT

public:
    // When a preset is due, made at `now` on the wall clock of the zone; none for "Pick Time…".
    using DueDateRule = std::optional<QDateTime> (*)(ReminderPreset, const QDateTime&, const QTimeZone&);

    ReminderWriter(ReminderHooks hooks, DueDateRule dueDate, QObject* parent = nullptr);

    const ReminderHooks& hooks() const { return m_hooks; }

    // Returns at once; the reminder is made (or the user told why not) later.
    void create(const ReminderText& text, ReminderPreset preset);

private:
    void continueWithList(const ReminderText& text, ReminderPreset preset,
                          const std::shared_ptr<platform::TaskList>& list);
    void reportOpenFailure(const platform::TaskListError& error);

    ReminderHooks m_hooks;
    DueDateRule m_dueDate;
};

} // namespace velk
