/*
 * Turns a byte count into short text by choosing the unit and the precision from its size.
 */
#include "ByteCountText.h"

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr double mebibyte = 1024.0 * 1024.0;
constexpr double gibibyte = 1024.0 * mebibyte;

// One decimal, dropped when it is zero.
QString number(double value)
{
    // 2.04 formats as "2.0" and ends up as "2"; 1.5 stays "1.5".
    QString text = QString::number(value, 'f', 1);
    if (text.endsWith(u".0"_s))
        text.chop(2);
    return text;
}

} // namespace

QString byteCountText(qint64 bytes)
{
    const double value = double(bytes);
    if (value >= gibibyte)
        return number(value / gibibyte) + u" GB"_s;
    // From 10 MB up whole megabytes are enough: 12.6 shows as "13 MB", while 9.5 keeps its
    // decimal.
    if (value >= 10 * mebibyte)
        return QString::number(qRound64(value / mebibyte)) + u" MB"_s;
    return number(value / mebibyte) + u" MB"_s;
}

} // namespace velk
