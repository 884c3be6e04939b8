#pragma once

#include <QString>

namespace velk::sync {

// Why a record reader could not read a record. The payload is the record type found (wrongRecordType)
// or the record name found (invalidId); missingRequiredField does not name the field.
struct RecordDecodingError {
    enum class Kind { wrongRecordType, invalidId, missingRequiredField };

    Kind kind = Kind::missingRequiredField;
    QString payload;

    static RecordDecodingError wrongRecordType(QString found) { return {Kind::wrongRecordType, std::move(found)}; }
    static RecordDecodingError invalidId(QString found) { return {Kind::invalidId, std::move(found)}; }
    static RecordDecodingError missingRequiredField() { return {Kind::missingRequiredField, {}}; }

    friend bool operator==(const RecordDecodingError&, const RecordDecodingError&) = default;
};

} // namespace velk::sync
