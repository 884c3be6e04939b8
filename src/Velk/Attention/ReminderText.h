#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace velk {

// What a reminder made from captured terminal text says: its first non-blank line as title (at
// most 200 characters; "Reminder" when every line is blank) and the other non-blank lines as
// notes. Lines are trimmed of spaces and tabs only.
struct ReminderText {
    QString title;
    std::optional<QString> notes;

    static ReminderText fromCapture(const QString& text);
    // A reminder about a whole terminal: "Check terminal: " and its title (trimmed of spaces and
    // tabs; else the repository, else "Terminal"), with the repository, the working folder and the
    // last 30 lines of output in the notes, which are always set.
    static ReminderText forTerminal(const QString& title, const std::optional<QString>& repoName,
                                    const QString& workingDirectory, const QStringList& previewLines);

    friend bool operator==(const ReminderText&, const ReminderText&) = default;
};

} // namespace velk
