#pragma once

#include "ReminderHooks.h"
#include "ReminderWriter.h"
#include "SelectionCapture.h"

#include <QObject>

namespace velk {

// Turns text selected in a terminal into a reminder in the desktop's task list or a note file
// opened in the desktop's editor. GUI thread.
class RemindersCapture : public QObject, public SelectionCapture {
    Q_OBJECT

public:
    using Hooks = ReminderHooks;

    // Modal dialogs asking "Remind me…", the system clock and time zone, the desktop's default
    // application.
    static Hooks desktopHooks();

    explicit RemindersCapture(Hooks hooks, QObject* parent = nullptr);

    void addToNotes(const QString& text) override;
    void createReminder(const QString& text, ReminderPreset preset) override;

private:
    ReminderWriter m_writer;
};

} // namespace velk
