#include "ReminderDueDate.h"

namespace velk {

namespace {

constexpr qint64 oneHour = 3600;
constexpr qint64 oneDay = 86400;
constexpr qint64 oneWeek = 604800;
constexpr int eveningHour = 18;
constexpr int morningHour = 9;
constexpr int monday = 1;

// The first moment of `date` in `zone` whose wall clock shows `time`, or, when the clocks jump over
// it, the moment they jump to; none when the day has no such moment at all.
std::optional<QDateTime> atWallClock(QDate date, QTime time, const QTimeZone& zone)
{
    const QDateTime startOfDay = date.startOfDay(zone);
    if (!startOfDay.isValid())
        return std::nullopt;
    // Every moment whose wall clock shows the time lies within a day of the naive reading; try
    // each offset the zone uses around then and keep the earliest that reads back right.
    const QDateTime naive(date, time, Qt::UTC);
    std::optional<QDateTime> first;
    for (const int offset : {zone.offsetFromUtc(startOfDay), zone.offsetFromUtc(startOfDay.addDays(1)),
                             zone.offsetFromUtc(naive)}) {
        const QDateTime candidate = naive.addSecs(-offset).toTimeZone(zone);
        if (candidate.date() == date && candidate.time() == time && (!first || candidate < *first))
            first = candidate;
    }
    if (first)
        return first;
    // Skipped by a change of the clocks: the first moment after the change.
    const QTimeZone::OffsetData change = zone.nextTransition(startOfDay);
    if (!change.atUtc.isValid())
        return std::nullopt;
    const QDateTime after = change.atUtc.toTimeZone(zone);
    if (after.date() != date || after.time() < time)
        return std::nullopt;
    return after;
}

std::optional<QDateTime> tomorrowAt(int hour, const QDateTime& now, const QTimeZone& zone)
{
    const QDate tomorrow = now.toTimeZone(zone).date().addDays(1);
    const QDateTime base = tomorrow.startOfDay(zone).isValid() ? tomorrow.startOfDay(zone) : now;
    return atWallClock(base.toTimeZone(zone).date(), QTime(hour, 0), zone).value_or(base);
}

// The first Monday 09:00 on the wall clock of `zone` later than `after`, looked for within a week.
std::optional<QDateTime> firstMondayMorningAfter(const QDateTime& after, const QTimeZone& zone)
{
    const QDate first = after.toTimeZone(zone).date();
    for (int day = 0; day <= 7; ++day) {
        const QDate date = first.addDays(day);
        if (date.dayOfWeek() != monday)
            continue;
        const std::optional<QDateTime> morning = atWallClock(date, QTime(morningHour, 0), zone);
        if (morning && *morning > after)
            return morning;
    }
    return std::nullopt;
}

} // namespace

std::optional<QDateTime> reminderDueDate(ReminderPreset preset, const QDateTime& now, const QTimeZone& zone)
{
    switch (preset) {
    case ReminderPreset::inOneHour:
        return now.addSecs(oneHour).toTimeZone(zone);
    case ReminderPreset::thisEvening: {
        const std::optional<QDateTime> evening = atWallClock(now.toTimeZone(zone).date(), QTime(eveningHour, 0), zone);
        if (evening && *evening > now)
            return evening;
        return tomorrowAt(eveningHour, now, zone);
    }
    case ReminderPreset::tomorrowMorning:
        return tomorrowAt(morningHour, now, zone);
    case ReminderPreset::nextWeek:
        return firstMondayMorningAfter(now, zone).value_or(now.addSecs(oneWeek));
    case ReminderPreset::pickTime:
        break;
    }
    return std::nullopt;
}

std::optional<QDateTime> sessionReminderDueDate(ReminderPreset preset, const QDateTime& now, const QTimeZone& zone)
{
    if (preset != ReminderPreset::nextWeek)
        return reminderDueDate(preset, now, zone);
    // Never today: a terminal parked on a Monday morning comes back a week later.
    const QDateTime today = now.toTimeZone(zone).date().startOfDay(zone);
    const QDateTime from = (today.isValid() ? today : now).addSecs(oneDay);
    return firstMondayMorningAfter(from, zone).value_or(from.addSecs(oneWeek));
}

} // namespace velk
