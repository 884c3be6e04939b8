#pragma once

namespace velk {

// When a reminder made from a terminal's selection is due.
enum class ReminderPreset { inOneHour, thisEvening, tomorrowMorning, nextWeek, pickTime };

} // namespace velk
