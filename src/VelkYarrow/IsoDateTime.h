#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace velk::yarrow {

// Reads the internet date-time form the service sends: YYYY-MM-DDTHH:MM:SS, an optional fraction of a
// second, then "Z" or a "+HH:MM"/"-HH:MM" offset. Anything looser (no zone, a date alone, a space for
// the "T") is refused, which QDateTime's own ISO reader would accept, and so is an instant whose year in
// UTC falls outside 0001 to 9999. The result is in UTC, kept to the millisecond.
std::optional<QDateTime> parseIsoDateTime(QStringView text);

// Writes a date-time in UTC with "Z", with milliseconds only when it has some, so that every value
// parseIsoDateTime() produced reads back equal.
QString isoDateTimeText(const QDateTime& dateTime);

} // namespace velk::yarrow
