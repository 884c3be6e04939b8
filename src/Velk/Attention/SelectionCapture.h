#pragma once

#include "ReminderPreset.h"

#include <QString>

namespace velk {

// Where text selected in a terminal can be sent: a new note or a reminder. The process has one,
// the desktop's task list and notes folder unless a test installs its own.
class SelectionCapture {
public:
    virtual ~SelectionCapture() = default;

    virtual void addToNotes(const QString& text) = 0;
    // Returns at once; the reminder is made (or not) later, without telling the caller.
    virtual void createReminder(const QString& text, ReminderPreset preset) = 0;

    static SelectionCapture& shared();
    // Tests install a double; nullptr restores the desktop's.
    static void setShared(SelectionCapture* capture);
};

} // namespace velk
