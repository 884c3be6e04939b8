/*
 * Checks when a reminder falls due and what it says. The due date functions receive the current
 * time and the zone as arguments, so each row is a fixed moment and the machine's clock and zone
 * play no part. reminderDueDate serves a reminder about a selection and sessionReminderDueDate one
 * about a whole terminal; their rows for "Next Week" differ on purpose. Times go in as Berlin wall
 * clock through berlinTime and are compared as UTC text through utc, which makes a result that is
 * off by an hour around a clock change visible.
 */
#include <Velk/Attention/ReminderDueDate.h>
#include <Velk/Attention/ReminderText.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk;

namespace {

// Needs the time zone data of the system; without it the zone is invalid, which the first test
// asserts before using it.
const QTimeZone berlin("Europe/Berlin");

// A wall-clock time in Berlin, as "2026-03-28 17:59".
QDateTime berlinTime(const QString& text)
{
    // The first 10 characters are the date and those from index 11 the time, so the separator
    // between them is skipped unchecked. Text in another form gives an invalid QDateTime, not an
    // error.
    return QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime::fromString(text.mid(11), u"HH:mm"_s),
                     berlin);
}

QString utc(const std::optional<QDateTime>& moment)
{
    // A preset without a due date becomes "none", so the tables can hold that outcome as plain
    // text beside the dates.
    return moment ? moment->toUTC().toString(Qt::ISODate) : u"none"_s;
}

} // namespace

// The clocks in Berlin go forward from 02:00 to 03:00 in the night to Sunday 29 March 2026 and back
// from 03:00 to 02:00 in the night to Sunday 25 October 2026.
TEST(ReminderDueDate, PresetsFollowTheWallClockAcrossChangesOfTheClocks)
{
    ASSERT_TRUE(berlin.isValid());
    struct Case {
        const char* name;
        ReminderPreset preset;
        const char* now; // Berlin wall clock
        const char* due; // UTC
    };
    // Six in the evening is 17:00 UTC on 27 March and 16:00 UTC from 29 March on. The limits are
    // exclusive: at 18:00 sharp "this evening" is already tomorrow's, and on a Monday at 09:00
    // sharp "next week" is 6 April. One hour is real time, not wall time: 01:30 is 00:30 UTC, and
    // the result, 01:30 UTC, reads 03:30 on a Berlin clock.
    const Case cases[] = {
        {"this evening before six", ReminderPreset::thisEvening, "2026-03-27 17:59", "2026-03-27T17:00:00Z"},
        {"this evening at six is tomorrow, after the change", ReminderPreset::thisEvening, "2026-03-28 18:00",
         "2026-03-29T16:00:00Z"},
        {"this evening late", ReminderPreset::thisEvening, "2026-03-28 23:30", "2026-03-29T16:00:00Z"},
        {"this evening on the changing day", ReminderPreset::thisEvening, "2026-03-29 10:00",
         "2026-03-29T16:00:00Z"},
        {"in one hour across the skipped hour", ReminderPreset::inOneHour, "2026-03-29 01:30",
         "2026-03-29T01:30:00Z"},
        {"tomorrow morning over the change", ReminderPreset::tomorrowMorning, "2026-03-28 12:00",
         "2026-03-29T07:00:00Z"},
        {"tomorrow morning back in winter time", ReminderPreset::tomorrowMorning, "2026-10-24 22:00",
         "2026-10-25T08:00:00Z"},
        {"next week from a Saturday", ReminderPreset::nextWeek, "2026-03-28 12:00", "2026-03-30T07:00:00Z"},
        {"next week from a Sunday", ReminderPreset::nextWeek, "2026-03-29 12:00", "2026-03-30T07:00:00Z"},
        {"next week on a Monday before nine is today", ReminderPreset::nextWeek, "2026-03-30 08:00",
         "2026-03-30T07:00:00Z"},
        {"next week on a Monday at nine is a week on", ReminderPreset::nextWeek, "2026-03-30 09:00",
         "2026-04-06T07:00:00Z"},
        {"next week from a Tuesday", ReminderPreset::nextWeek, "2026-03-24 09:00", "2026-03-30T07:00:00Z"},
        {"the date is picked", ReminderPreset::pickTime, "2026-03-28 12:00", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QDateTime now = berlinTime(QString::fromLatin1(c.now));
        EXPECT_EQ(utc(reminderDueDate(c.preset, now, berlin)), QString::fromLatin1(c.due));
    }
}

TEST(ReminderDueDate, ADayWhoseMidnightTheClocksSkipStillHasItsMorning)
{
    // Havana moves its clocks from 00:00 to 01:00: that day starts at one.
    const QTimeZone havana("America/Havana");
    ASSERT_TRUE(havana.isValid());
    // The evening before the change, so that "tomorrow" is the day without a midnight. Nine hours
    // added to the start of that day, 01:00, would give 10:00; the time has to be set as nine on
    // the wall clock.
    const QDateTime before(QDate(2026, 3, 7), QTime(20, 0), havana);
    const std::optional<QDateTime> due = reminderDueDate(ReminderPreset::tomorrowMorning, before, havana);
    // Stops the test before the empty optional would be dereferenced below.
    ASSERT_TRUE(due);
    EXPECT_EQ(due->toTimeZone(havana).time(), QTime(9, 0));
    EXPECT_EQ(due->toTimeZone(havana).date(), QDate(2026, 3, 8));
}

TEST(ReminderText, FirstLineIsTheTitleAndTheRestTheNotes)
{
    struct Case {
        const char* name;
        QString captured;
        ReminderText reminder;
    };
    // Lines are trimmed of blanks and tabs and empty ones dropped; the first one left is the title
    // and the others, joined again, are the notes. With nothing left the title is "Reminder", and
    // missing notes are no value instead of an empty string. A first line of 250 characters is cut
    // to 200 without an ellipsis, and the 50 cut off do not move to the notes.
    const Case cases[] = {
        {"three lines", u"  deploy failed \n\tsee build 42\nretry after lunch"_s,
         {u"deploy failed"_s, u"see build 42\nretry after lunch"_s}},
        {"blank lines only", u" \n\t\n"_s, {u"Reminder"_s, std::nullopt}},
        {"one line", u"call back"_s, {u"call back"_s, std::nullopt}},
        {"blank lines between are dropped", u"\n a \n\n b \n"_s, {u"a"_s, u"b"_s}},
        {"a carriage return is not trimmed", u"a\r\nb"_s, {u"a\r"_s, u"b"_s}},
        {"long first line", u"y"_s.repeated(250) + u"\nrest"_s, {u"y"_s.repeated(200), u"rest"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReminderText::fromCapture(c.captured), c.reminder);
    }
}

// A reminder about a whole terminal never comes back the same day for "Next Week"; the other
// presets are those of a selection.
TEST(ReminderDueDate, ATerminalParkedForNextWeekComesBackOnALaterMonday)
{
    struct Case {
        const char* name;
        ReminderPreset preset;
        const char* now; // Berlin wall clock
        const char* due; // UTC
    };
    // The first row is where the two functions part: for Monday 30 March at 08:00 reminderDueDate
    // answers 09:00 that same day, this one 6 April. Only the same day is ruled out, not a short
    // wait: from Sunday 23:59 the reminder is due 9 hours and 1 minute later.
    const Case cases[] = {
        {"a Monday before nine is a week on", ReminderPreset::nextWeek, "2026-03-30 08:00", "2026-04-06T07:00:00Z"},
        {"a Sunday is the next morning", ReminderPreset::nextWeek, "2026-03-29 12:00", "2026-03-30T07:00:00Z"},
        {"a Sunday just before midnight", ReminderPreset::nextWeek, "2026-03-29 23:59", "2026-03-30T07:00:00Z"},
        {"a Saturday over the change", ReminderPreset::nextWeek, "2026-03-28 12:00", "2026-03-30T07:00:00Z"},
        {"this evening is as for a selection", ReminderPreset::thisEvening, "2026-03-27 17:59",
         "2026-03-27T17:00:00Z"},
        {"the date is picked", ReminderPreset::pickTime, "2026-03-28 12:00", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QDateTime now = berlinTime(QString::fromLatin1(c.now));
        EXPECT_EQ(utc(sessionReminderDueDate(c.preset, now, berlin)), QString::fromLatin1(c.due));
    }
}

TEST(ReminderText, AReminderAboutATerminalNamesItAndCarriesItsContext)
{
    QStringList output;
    for (int line = 1; line <= 35; ++line)
        output.append(u"line %1"_s.arg(line));
    struct Case {
        const char* name;
        QString title;
        std::optional<QString> repo;
        QStringList preview;
        ReminderText reminder;
    };
    // The name is the trimmed title, then the repository, then the word "Terminal". An empty
    // repository also loses its "Repo:" line. The output follows after a blank line, and that
    // blank line is left out too when the output holds only empty lines.
    const Case cases[] = {
        {"title, repository and output", u" \tnpm test\t "_s, u"web"_s, {u"ok 1"_s, u"not ok 2"_s},
         {u"Check terminal: npm test"_s, u"Repo: web\nWorking dir: ~/src/web \n\nok 1\nnot ok 2"_s}},
        {"an empty title takes the repository", u"  "_s, u"web"_s, {},
         {u"Check terminal: web"_s, u"Repo: web\nWorking dir: ~/src/web "_s}},
        {"no title and no repository", QString(), std::nullopt, {},
         {u"Check terminal: Terminal"_s, u"Working dir: ~/src/web "_s}},
        {"an empty repository counts as none", QString(), u""_s, {},
         {u"Check terminal: Terminal"_s, u"Working dir: ~/src/web "_s}},
        {"only the last 30 lines of output", u"build"_s, std::nullopt, output,
         {u"Check terminal: build"_s, u"Working dir: ~/src/web \n\n"_s + output.mid(5).join(u'\n')}},
        {"output of empty lines only adds nothing", u"build"_s, std::nullopt, {QString()},
         {u"Check terminal: build"_s, u"Working dir: ~/src/web "_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The directory is passed through as it is: its trailing space appears in each expected
        // text, while the title is trimmed.
        EXPECT_EQ(ReminderText::forTerminal(c.title, c.repo, u"~/src/web "_s, c.preview), c.reminder);
    }
}
