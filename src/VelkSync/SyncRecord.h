#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velk::sync {

// One record of the sync database in its neutral form: the record writers build it, the database turns
// it into a document and back. Field values are JSON: texts are strings, whole numbers and Booleans
// (1/0) are integers, dates are ISO-8601 UTC texts with milliseconds, references hold the name of the
// record referred to, and null clears a field. `encryptedValues` hold their values in the clear here;
// they are sealed on the way to the server and opened on the way back.
struct SyncRecord {
    QString recordType;
    QString recordName;
    // The server's revision of the document this record was read from; absent for a new record.
    std::optional<QString> changeTag;
    QJsonObject fields;
    QJsonObject encryptedValues;

    // "<recordType>:<recordName>", the document's id.
    QString documentId() const { return recordType + QLatin1Char(':') + recordName; }

    friend bool operator==(const SyncRecord&, const SyncRecord&) = default;
};

} // namespace velk::sync
