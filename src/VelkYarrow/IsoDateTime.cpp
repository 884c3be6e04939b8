#include "IsoDateTime.h"

using namespace Qt::StringLiterals;

namespace velk::yarrow {

namespace {

// Reads `count` ASCII digits at `pos`; -1 when any of them is not a digit.
int digits(QStringView text, qsizetype pos, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text[pos + i];
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

bool hasAt(QStringView text, qsizetype pos, char16_t c)
{
    return pos < text.size() && text[pos] == c;
}

} // namespace

std::optional<QDateTime> parseIsoDateTime(QStringView text)
{
    // The fixed part "YYYY-MM-DDTHH:MM:SS" is 19 characters; the shortest zone is "Z".
    if (text.size() < 20)
        return std::nullopt;
    if (!hasAt(text, 4, u'-') || !hasAt(text, 7, u'-') || !hasAt(text, 10, u'T')
        || !hasAt(text, 13, u':') || !hasAt(text, 16, u':'))
        return std::nullopt;
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;

    qsizetype pos = 19;
    int millisecond = 0;
    if (hasAt(text, pos, u'.')) {
        ++pos;
        const qsizetype start = pos;
        while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
            // Digits past the millisecond are read and dropped: QDateTime keeps no finer precision.
            if (pos - start < 3)
                millisecond = millisecond * 10 + (text[pos].unicode() - u'0');
            ++pos;
        }
        const qsizetype count = pos - start;
        if (count == 0)
            return std::nullopt;
        for (qsizetype i = count; i < 3; ++i)
            millisecond *= 10;
    }

    int offsetSeconds = 0;
    if (hasAt(text, pos, u'Z')) {
        ++pos;
    } else if (hasAt(text, pos, u'+') || hasAt(text, pos, u'-')) {
        if (text.size() - pos != 6 || text[pos + 3] != u':')
            return std::nullopt;
        const int offsetHours = digits(text, pos + 1, 2);
        const int offsetMinutes = digits(text, pos + 4, 2);
        if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = (offsetHours * 60 + offsetMinutes) * 60;
        if (text[pos] == u'-')
            offsetSeconds = -offsetSeconds;
        pos += 6;
    } else {
        return std::nullopt;
    }
    if (pos != text.size())
        return std::nullopt;

    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millisecond);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    QDateTime instant = QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
    // An offset can carry the first and the last day of the range into a year that has no four-digit form
    // in UTC, which isoDateTimeText() writes; such a value is refused rather than read one way only.
    if (const int utcYear = instant.date().year(); utcYear < 1 || utcYear > 9999)
        return std::nullopt;
    return instant;
}

QString isoDateTimeText(const QDateTime& dateTime)
{
    const QDateTime utc = dateTime.toUTC();
    const QString format = utc.time().msec() != 0 ? u"yyyy-MM-ddTHH:mm:ss.zzz"_s
                                                   : u"yyyy-MM-ddTHH:mm:ss"_s;
    return utc.toString(format) + u'Z';
}

} // namespace velk::yarrow
