#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <functional>
#include <optional>

namespace velk {

// What making a reminder or a note asks of the desktop and the user; tests give their own.
struct ReminderHooks {
    // A modal alert.
    std::function<void(const QString& message, const QString& informativeText)> alert;
    // The date picker, with a proposed date; none when the user cancels.
    std::function<std::optional<QDateTime>(const QDateTime& proposed)> pickDate;
    std::function<QDateTime()> now;
    QTimeZone zone;
    std::function<bool(const QUrl&)> openUrl;
    QString notesFolder;
};

} // namespace velk
