#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace velk {

// Strict reading of JSON from a model server: a required member must be present with its type, an
// optional one may be missing or null but must otherwise have its type, and a list of texts holds only
// texts. Each reader gives nothing when the value does not decode.
class JsonFields {
public:
    // The object a body holds; nothing when it is not JSON or not an object.
    static std::optional<QJsonObject> object(const QByteArray& body);

    static std::optional<QString> requiredText(const QJsonObject& object, QStringView key);
    static std::optional<bool> requiredBool(const QJsonObject& object, QStringView key);
    static std::optional<QStringList> requiredTextList(const QJsonObject& object, QStringView key);

    // The outer optional is empty when the member has the wrong type; the inner one when it is missing or null.
    static std::optional<std::optional<QString>> optionalText(const QJsonObject& object, QStringView key);
    static std::optional<std::optional<QStringList>> optionalTextList(const QJsonObject& object, QStringView key);
    // A whole number that fits 64 bits; "12", 1.5 and 1e30 do not decode.
    static std::optional<std::optional<qint64>> optionalInteger(const QJsonObject& object, QStringView key);

    static std::optional<QStringList> textList(const QJsonValue& value);
};

} // namespace velk
