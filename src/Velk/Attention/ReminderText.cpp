#include "ReminderText.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr qsizetype maxTitleLength = 200;

QString trimSpacesAndTabs(const QString& line)
{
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
    ReminderText reminder{lines.takeFirst().left(maxTitleLength), std::nullopt};
    if (!lines.isEmpty())
        reminder.notes = lines.join(u'\n');
    return reminder;
}

} // namespace velk
