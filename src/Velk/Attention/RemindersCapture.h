#pragma once

#include "SelectionCapture.h"

#include <QDateTime>
#include <QObject>
#include <QTimeZone>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace velk {

namespace platform {
class TaskList;
struct TaskListError;
} // namespace platform

// Turns text selected in a terminal into a reminder in the desktop's task list or a note file
// opened in the desktop's editor. Reminders are written on a worker thread; questions and alerts
// come back to the GUI thread. GUI thread.
class RemindersCapture : public QObject, public SelectionCapture {
    Q_OBJECT

public:
    // What the capture asks of the desktop and the user.
    struct Hooks {
        // A modal alert.
        std::function<void(const QString& message, const QString& informativeText)> alert;
        // The date picker, with a proposed date; none when the user cancels.
        std::function<std::optional<QDateTime>(const QDateTime& proposed)> pickDate;
        std::function<QDateTime()> now;
        QTimeZone zone;
        std::function<bool(const QUrl&)> openUrl;
        QString notesFolder;
    };

    // Modal dialogs, the system clock and time zone, the desktop's default application.
    static Hooks desktopHooks();

    explicit RemindersCapture(Hooks hooks, QObject* parent = nullptr);

    void addToNotes(const QString& text) override;
    void createReminder(const QString& text, ReminderPreset preset) override;

private:
    void continueWithList(const QString& text, ReminderPreset preset,
                          const std::shared_ptr<platform::TaskList>& list);
    void reportOpenFailure(const platform::TaskListError& error);

    Hooks m_hooks;
};

} // namespace velk
