/*
 * Small checked readers for JSON that return either a value or a DecodeError naming the key and
 * what was wrong. jsonValueFromText parses the bytes, requireObject narrows the result, and
 * requireBool and requireString look up a member through requireKey before testing its type.
 * describe turns the error into readable text.
 */
#include "DecodeError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace velk::sync {

QString describe(const DecodeError& error)
{
    // An empty key stands for the whole value, as jsonValueFromText and requireObject report it:
    // "type mismatch at the top-level value: expected an object".
    const QString where = error.key.isEmpty() ? u"the top-level value"_s : error.key;
    switch (error.kind) {
    case DecodeError::Kind::keyNotFound:
        return u"key not found: "_s + where;
    case DecodeError::Kind::typeMismatch:
        return u"type mismatch at "_s + where + u": expected "_s + error.detail;
    case DecodeError::Kind::dataCorrupted:
        return u"corrupted data at "_s + where + u": "_s + error.detail;
    }
    return {};
}

Expected<QJsonValue, DecodeError> jsonValueFromText(const QByteArray& text)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return unexpected(DecodeError{DecodeError::Kind::dataCorrupted, {}, parseError.errorString()});
    if (document.isArray())
        return QJsonValue(document.array());
    // A document that parsed without error and is no array holds an object.
    return QJsonValue(document.object());
}

Expected<QJsonObject, DecodeError> requireObject(const QJsonValue& value)
{
    if (!value.isObject())
        return unexpected(DecodeError{DecodeError::Kind::typeMismatch, {}, u"an object"_s});
    return value.toObject();
}

Expected<QJsonValue, DecodeError> requireKey(const QJsonObject& object, const QString& key)
{
    const auto found = object.constFind(key);
    // Only absence counts here. A member that is present with the value null is found, and fails
    // later in the type check.
    if (found == object.constEnd())
        return unexpected(DecodeError{DecodeError::Kind::keyNotFound, key, {}});
    return *found;
}

Expected<bool, DecodeError> requireBool(const QJsonObject& object, const QString& key)
{
    // and_then skips the lambda when the key is missing and passes keyNotFound through.
    return requireKey(object, key).and_then([&](const QJsonValue& value) -> Expected<bool, DecodeError> {
        // Nothing is converted: the number 1 and the text "true" are both type mismatches.
        if (!value.isBool())
            return unexpected(DecodeError{DecodeError::Kind::typeMismatch, key, u"a Boolean"_s});
        return value.toBool();
    });
}

Expected<QString, DecodeError> requireString(const QJsonObject& object, const QString& key)
{
    return requireKey(object, key).and_then([&](const QJsonValue& value) -> Expected<QString, DecodeError> {
        // A number is not turned into text; an empty string is accepted.
        if (!value.isString())
            return unexpected(DecodeError{DecodeError::Kind::typeMismatch, key, u"a string"_s});
        return value.toString();
    });
}

} // namespace velk::sync
