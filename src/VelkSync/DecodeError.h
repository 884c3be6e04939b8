#pragma once

#include <VelkSupport/Expected.h>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace velk::sync {

// Why a strict JSON decoder refused its input. The decoders fill in no defaults: any of these
// means no value at all, and the caller decides what to fall back to.
struct DecodeError {
    enum class Kind { keyNotFound, typeMismatch, dataCorrupted };

    Kind kind = Kind::dataCorrupted;
    QString key;    // the key whose value was refused; empty for the top-level value
    QString detail; // what was expected or what was wrong, for logs

    friend bool operator==(const DecodeError&, const DecodeError&) = default;
};

// One short sentence for logs, e.g. "key not found: mode".
QString describe(const DecodeError& error);

// Parses JSON text (an object or an array at the top level, as stored files and the mode file hold).
Expected<QJsonValue, DecodeError> jsonValueFromText(const QByteArray& text);

// Helpers of the decoders in this module.
Expected<QJsonObject, DecodeError> requireObject(const QJsonValue& value);
Expected<QJsonValue, DecodeError> requireKey(const QJsonObject& object, const QString& key);
Expected<bool, DecodeError> requireBool(const QJsonObject& object, const QString& key);
Expected<QString, DecodeError> requireString(const QJsonObject& object, const QString& key);

} // namespace velk::sync
