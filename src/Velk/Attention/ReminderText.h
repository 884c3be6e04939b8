#pragma once

#include <QString>

#include <optional>

namespace velk {

// What a reminder made from captured terminal text says: its first non-blank line as title (at
// most 200 characters; "Reminder" when every line is blank) and the other non-blank lines as
// notes. Lines are trimmed of spaces and tabs only.
struct ReminderText {
    QString title;
    std::optional<QString> notes;

    static ReminderText fromCapture(const QString& text);

    friend bool operator==(const ReminderText&, const ReminderText&) = default;
};

} // namespace velk
