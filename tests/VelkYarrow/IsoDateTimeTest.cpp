#include "Printers.h"

#include <VelkYarrow/IsoDateTime.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk::yarrow;

namespace {

QDateTime utc(int year, int month, int day, int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

TEST(IsoDateTime, ReadsTheInternetDateTimeFormOnly)
{
    const struct {
        QString text;
        std::optional<QDateTime> expected;
    } cases[] = {
        {u"2025-01-01T00:00:00Z"_s, utc(2025, 1, 1, 0, 0, 0)},
        {u"2025-01-01T02:00:00+02:00"_s, utc(2025, 1, 1, 0, 0, 0)},
        {u"2024-12-31T19:30:00-04:30"_s, utc(2025, 1, 1, 0, 0, 0)},
        {u"2025-06-30T12:34:56.5Z"_s, utc(2025, 6, 30, 12, 34, 56, 500)},
        {u"2025-06-30T12:34:56.123456Z"_s, utc(2025, 6, 30, 12, 34, 56, 123)},
        {u"2024-02-29T00:00:00Z"_s, utc(2024, 2, 29, 0, 0, 0)},
        // Both ends of the range, an offset keeping them inside it in UTC.
        {u"0001-01-01T01:30:00+01:00"_s, utc(1, 1, 1, 0, 30, 0)},
        {u"9999-12-31T22:30:00-01:00"_s, utc(9999, 12, 31, 23, 30, 0)},
        // Refused: no zone, a date alone, a space for "T", a zone without colon, lower-case letters,
        // impossible values, a dangling fraction point and trailing text.
        {u"2025-01-01T00:00:00"_s, std::nullopt},
        {u"2025-01-01"_s, std::nullopt},
        {u"2025-01-01 00:00:00Z"_s, std::nullopt},
        {u"2025-01-01T00:00:00+0200"_s, std::nullopt},
        {u"2025-01-01t00:00:00z"_s, std::nullopt},
        {u"2025-02-30T00:00:00Z"_s, std::nullopt},
        {u"2025-01-01T24:00:00Z"_s, std::nullopt},
        {u"2025-01-01T00:00:60Z"_s, std::nullopt},
        {u"2025-01-01T00:00:00.Z"_s, std::nullopt},
        {u"2025-01-01T00:00:00Zjunk"_s, std::nullopt},
        {u"2025-01-01T00:00:00+24:00"_s, std::nullopt},
        // An offset carrying an end of the range into a year with no four-digit form.
        {u"0001-01-01T00:30:00+01:00"_s, std::nullopt},
        {u"9999-12-31T23:30:00-01:00"_s, std::nullopt},
        {u""_s, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(parseIsoDateTime(c.text), c.expected);
    }
}

TEST(IsoDateTime, WritesTextThatReadsBackEqual)
{
    for (const QString& text : {u"2025-01-01T02:00:00+02:00"_s, u"2025-06-30T12:34:56.123456Z"_s,
                                u"1999-12-31T23:59:59.9-01:00"_s, u"0001-01-01T00:00:00Z"_s,
                                u"0001-01-01T01:00:00+01:00"_s, u"9999-12-31T23:59:59.999Z"_s,
                                u"9999-12-31T22:59:59-01:00"_s}) {
        SCOPED_TRACE(text.toStdString());
        const auto parsed = parseIsoDateTime(text);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parseIsoDateTime(isoDateTimeText(*parsed)), parsed);
    }
    EXPECT_EQ(isoDateTimeText(utc(2025, 1, 1, 0, 0, 0)), u"2025-01-01T00:00:00Z"_s);
    EXPECT_EQ(isoDateTimeText(utc(2025, 1, 1, 0, 0, 0, 120)), u"2025-01-01T00:00:00.120Z"_s);
}

} // namespace
