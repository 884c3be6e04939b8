#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// The value forms that all sync records share, written and read the same way by every record type.
namespace velk::sync::RecordFields {

// The canonical 36-character form with upper-case digits, as record names and references carry it.
QString uuidText(const QUuid& uuid);
// Reads the canonical form in either letter case; braces, other lengths and the nil text give none.
std::optional<QUuid> parseUuid(const QString& text);

QJsonValue dateValue(const QDateTime& date);
QJsonValue optionalDateValue(const std::optional<QDateTime>& date);
QJsonValue optionalTextValue(const std::optional<QString>& text);
QJsonValue boolValue(bool value);

// Each gives none when the field is absent or holds another kind of value.
std::optional<QString> readText(const QJsonObject& fields, const QString& key);
std::optional<QDateTime> readDate(const QJsonObject& fields, const QString& key);
// Any number that converts exactly to a whole number.
std::optional<qint64> readWholeNumber(const QJsonObject& fields, const QString& key);
std::optional<QStringList> readTextList(const QJsonObject& fields, const QString& key);
// A reference: the referred record's name, which must read as a UUID.
std::optional<QUuid> readReference(const QJsonObject& fields, const QString& key);
// True only for the whole number 1.
bool readFlag(const QJsonObject& fields, const QString& key);

} // namespace velk::sync::RecordFields
