/*
 * Composes the title and notes of a reminder from plain strings, without touching a session or a
 * task list. Both builders trim through the same helper.
 */
#include "ReminderText.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr qsizetype maxTitleLength = 200;
constexpr qsizetype terminalPreviewLines = 30;

QString trimSpacesAndTabs(const QString& line)
{
    // Narrows the half-open range from both ends; a line of blanks alone ends with start equal to
    // end and gives an empty string.
    qsizetype start = 0;
    qsizetype end = line.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(line.at(start)))
        ++start;
    while (end > start && blank(line.at(end - 1)))
        --end;
    return line.mid(start, end - start);
}

} // namespace

ReminderText ReminderText::fromCapture(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        const QString trimmed = trimSpacesAndTabs(line);
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    if (lines.isEmpty())
        return {u"Reminder"_s, std::nullopt};
    // Taking the first line out leaves just the notes behind: "a", a blank line and " b" give the
    // title "a" and the notes "b".
    ReminderText reminder{lines.takeFirst().left(maxTitleLength), std::nullopt};
    if (!lines.isEmpty())
        reminder.notes = lines.join(u'\n');
    return reminder;
}

ReminderText ReminderText::forTerminal(const QString& title, const std::optional<QString>& repoName,
                                       const QString& workingDirectory, const QStringList& previewLines)
{
    const bool hasRepo = repoName && !repoName->isEmpty();
    QString subject = trimSpacesAndTabs(title);
    if (subject.isEmpty())
        subject = hasRepo ? *repoName : u"Terminal"_s;
    QStringList notes;
    if (hasRepo)
        notes.append(u"Repo: "_s + *repoName);
    notes.append(u"Working dir: "_s + workingDirectory);
    // Index of the first line kept: 45 lines give 15, so 15 to 44 stay; 30 or fewer give 0.
    const qsizetype first = std::max<qsizetype>(0, previewLines.size() - terminalPreviewLines);
    const QString output = previewLines.mid(first).join(u'\n');
    if (!output.isEmpty()) {
        // The empty entry joins into a blank line before the output.
        notes.append(QString());
        notes.append(output);
    }
    return {u"Check terminal: "_s + subject, notes.join(u'\n')};
}

} // namespace velk
