#pragma once

#include <VelkSupport/Expected.h>
#include <VelkSync/SyncKey.h>
#include <VelkSync/SyncRecord.h>

#include <QJsonObject>
#include <QString>

#include <optional>
#include <utility>

// How a record is kept on the server: one JSON document whose id is "<recordType>:<recordName>", whose
// revision is the record's change tag, with the plain fields as members and the encrypted values under
// "sealed", each the base64 of a value sealed by SyncKey with "<document id>/<field name>" as its
// associated data.
namespace velk::sync::SyncDocument {

// Why a document could not be read as a record.
struct ReadError {
    QString documentId;
    QString reason;
};

inline constexpr auto sealedKey = "sealed";

// The record type and name of a document id; none when the id has no type before a ":".
std::optional<std::pair<QString, QString>> splitId(const QString& documentId);

// The encrypted values are texts; without a key they cannot be written and the document leaves them out.
QJsonObject fromRecord(const SyncRecord& record, const std::optional<SyncKey>& key);
Expected<SyncRecord, ReadError> toRecord(const QJsonObject& document, const std::optional<SyncKey>& key);

// The stored document with the new one's fields written over it, sealed fields one by one, keeping the
// stored revision: what saving only the changed keys makes of it.
QJsonObject mergedOnto(const QJsonObject& stored, const QJsonObject& update);

} // namespace velk::sync::SyncDocument
