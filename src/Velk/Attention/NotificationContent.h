#pragma once

#include <Velk/Detection/AttentionSignal.h>

#include <QString>
#include <QStringList>

#include <optional>

namespace velk {

// The words of a terminal's attention notification: the program and folder as title, the question
// as subtitle, and a short hint as body.
struct NotificationContent {
    QString title;
    std::optional<QString> subtitle;
    QString body;

    friend bool operator==(const NotificationContent&, const NotificationContent&) = default;
};

// `homeFolder` is the user's home: a terminal there shows no folder in its title.
NotificationContent composeContent(const QString& sessionTitle, const QString& workingFolder,
                                   const AttentionSignal& signal, const QString& homeFolder);

// A desktop notification on Linux has a title and a body, no subtitle: the body states the
// question, then on a line of its own the hint when it says something the question does not (the
// default of a yes/no prompt whose question shows none, a menu's options). A text is never shown
// twice, and a question read from the screen is never followed by the raw screen line it came
// from (for a prompt that is itself, or the echo of the command that printed it).
QString desktopBody(const NotificationContent& content, const AttentionSignal& signal);

// Trimmed of white space and line breaks; absent when nothing is left.
std::optional<QString> nonEmptyTrimmed(const QString& text);
// The last component of the folder; absent for the home folder, the root and an empty folder.
std::optional<QString> folderLabel(const QString& workingFolder, const QString& homeFolder);
// "[Y/n]" when the trigger line offers a capital Y as default, otherwise "[y/N]".
QString yesNoHint(const QString& triggerLine);
// "Options: a, b, c", cut to 120 characters.
QString optionsLine(const QStringList& options);

} // namespace velk
