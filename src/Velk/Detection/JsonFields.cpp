/*
 * Turns a body of bytes into typed values in two steps: object() parses it, and the other readers
 * then take single members out of the result by key. Both list readers go through textList(), and
 * the optional readers sort out missing members before they test a type. No state is kept between
 * calls.
 */
#include "JsonFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace velk {

namespace {

// Looking up an absent key gives an undefined value and an explicit null gives a null one; the
// optional readers treat both alike.
bool isMissing(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

} // namespace

std::optional<QJsonObject> JsonFields::object(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // A body such as [1] parses without error but holds an array, so the second test is needed
    // too.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QString> JsonFields::requiredText(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<bool> JsonFields::requiredBool(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<QStringList> JsonFields::requiredTextList(const QJsonObject& object, QStringView key)
{
    return textList(object.value(key));
}

std::optional<std::optional<QString>> JsonFields::optionalText(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    // The typed empty optional fills the outer one, so the caller sees a successful read of
    // nothing; a plain nullopt here would mean a wrong type.
    if (isMissing(value))
        return std::optional<QString>();
    if (!value.isString())
        return std::nullopt;
    return std::optional<QString>(value.toString());
}

std::optional<std::optional<QStringList>> JsonFields::optionalTextList(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (isMissing(value))
        return std::optional<QStringList>();
    const std::optional<QStringList> list = textList(value);
    if (!list)
        return std::nullopt;
    return std::optional<QStringList>(*list);
}

std::optional<std::optional<qint64>> JsonFields::optionalInteger(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (isMissing(value))
        return std::optional<qint64>();
    if (!value.isDouble())
        return std::nullopt;
    // The parser keeps whole numbers that fit 64 bits exactly; anything else arrives as a double.
    const QVariant number = value.toVariant();
    if (number.typeId() == QMetaType::LongLong)
        return std::optional<qint64>(number.toLongLong());
    const double real = value.toDouble();
    constexpr double limit = 9223372036854775808.0; // 2^63
    // The upper bound is exclusive because 2^63 is one more than the largest qint64, while -2^63
    // still fits. Casting a double outside this range is undefined behaviour, so the test must
    // come before the cast.
    if (!std::isfinite(real) || std::trunc(real) != real || real < -limit || real >= limit)
        return std::nullopt;
    return std::optional<qint64>(static_cast<qint64>(real));
}

std::optional<QStringList> JsonFields::textList(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList texts;
    for (const QJsonValue& entry : value.toArray()) {
        // One wrong entry rejects the whole list: ["a", 1] gives nothing rather than ["a"], while
        // [] gives an empty list.
        if (!entry.isString())
            return std::nullopt;
        texts.append(entry.toString());
    }
    return texts;
}

} // namespace velk
