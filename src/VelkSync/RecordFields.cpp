/*
 * Writes and reads the field values of sync records as JSON. Writers produce one fixed form for
 * each kind of value, while readers check type and shape before they convert. The richer readers
 * build on the simpler ones: dates and references go through readText(), flags through
 * readWholeNumber(). Nothing is kept between calls but two constant patterns.
 */
#include "RecordFields.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace velk::sync::RecordFields {

QString uuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(const QString& text)
{
    // QUuid::fromString() also accepts text in braces, so the pattern is tested first to turn that
    // form away.
    static const QRegularExpression canonical(
        u"^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"_s);
    if (!canonical.match(text).hasMatch())
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(text);
    if (uuid.isNull() && text != u"00000000-0000-0000-0000-000000000000"_s)
        return std::nullopt;
    return uuid;
}

QJsonValue dateValue(const QDateTime& date)
{
    return date.toUTC().toString(Qt::ISODateWithMs);
}

QJsonValue optionalDateValue(const std::optional<QDateTime>& date)
{
    return date ? dateValue(*date) : QJsonValue(QJsonValue::Null);
}

QJsonValue optionalTextValue(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonValue boolValue(bool value)
{
    return QJsonValue(qint64(value ? 1 : 0));
}

std::optional<QString> readText(const QJsonObject& fields, const QString& key)
{
    const QJsonValue value = fields.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QDateTime> readDate(const QJsonObject& fields, const QString& key)
{
    const auto text = readText(fields, key);
    if (!text)
        return std::nullopt;
    // Only a full date and time with its zone: a bare date or a time without offset names no instant.
    static const QRegularExpression shape(
        u"^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d{1,9})?(Z|[+-]\\d{2}:\\d{2})$"_s);
    if (!shape.match(*text).hasMatch())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(*text, Qt::ISODateWithMs);
    // The pattern checks digits only, so a month 13 gets this far and is refused here.
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

std::optional<qint64> readWholeNumber(const QJsonObject& fields, const QString& key)
{
    const QJsonValue value = fields.value(key);
    if (!value.isDouble())
        return std::nullopt;
    // Integers the parser kept as such come back exactly; a double counts when it has no fraction.
    const qint64 low = value.toInteger(std::numeric_limits<qint64>::min());
    // toInteger() returns its argument when the value has no exact integer, so two different
    // fallbacks tell failure from a real value: 7 gives 7 twice, while 1.5 gives the two limits
    // and goes on to the checks below.
    const qint64 high = value.toInteger(std::numeric_limits<qint64>::max());
    if (low == high)
        return low;
    const double number = value.toDouble();
    // The bound lies just under 2^53 (about 9.007e15), beyond which doubles no longer hold every
    // integer exactly.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

std::optional<QStringList> readTextList(const QJsonObject& fields, const QString& key)
{
    const QJsonValue value = fields.value(key);
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue& item : value.toArray()) {
        // One item of another type refuses the whole list; an empty array gives an empty list, not
        // none.
        if (!item.isString())
            return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

std::optional<QUuid> readReference(const QJsonObject& fields, const QString& key)
{
    const auto name = readText(fields, key);
    if (!name)
        return std::nullopt;
    return parseUuid(*name);
}

bool readFlag(const QJsonObject& fields, const QString& key)
{
    // An absent or unreadable field gives none, which compares unequal to 1 and so reads as false.
    return readWholeNumber(fields, key) == qint64(1);
}

} // namespace velk::sync::RecordFields
