#pragma once

#include "ReminderPreset.h"

#include <QDateTime>
#include <QTimeZone>

#include <optional>

namespace velk {

// When a reminder made at `now` with the preset is due, on the wall clock of `zone`; none for
// pickTime, whose date the user picks. A wall-clock time that a daylight-saving change skips
// becomes the first time after it that exists; one that occurs twice is its first occurrence.
std::optional<QDateTime> reminderDueDate(ReminderPreset preset, const QDateTime& now, const QTimeZone& zone);
// The same for a reminder about a whole terminal, except that "Next Week" is never today: it is the
// first Monday 09:00 after the start of tomorrow.
std::optional<QDateTime> sessionReminderDueDate(ReminderPreset preset, const QDateTime& now, const QTimeZone& zone);

} // namespace velk
