/*
 * Converts a terminal session to the generic SyncRecord and back. The session id travels as the
 * record name and the other members as named fields, so both functions must agree on the field
 * names and on the kind of each value. Decoding checks the type and id first, then the fields.
 */
#include "TerminalSessionRecord.h"

#include "RecordFields.h"

using namespace Qt::StringLiterals;

namespace velk::sync {

using namespace RecordFields;

SyncRecord TerminalSessionRecord::toSyncRecord() const
{
    SyncRecord record{QString::fromLatin1(recordType), uuidText(sessionId), std::nullopt, {}, {}};
    // A reference, so the inserts below fill the record that is returned.
    QJsonObject& f = record.fields;
    f.insert(u"macId"_s, optionalTextValue(macId));
    f.insert(u"title"_s, title);
    f.insert(u"status"_s, status);
    f.insert(u"createdAt"_s, dateValue(createdAt));
    f.insert(u"updatedAt"_s, dateValue(updatedAt));
    f.insert(u"snapshotLines"_s, snapshotLines);
    f.insert(u"snapshotUpdatedAt"_s, dateValue(snapshotUpdatedAt));
    f.insert(u"schemaVersion"_s, schemaVersion);
    return record;
}

Expected<TerminalSessionRecord, RecordDecodingError> TerminalSessionRecord::fromSyncRecord(const SyncRecord& record)
{
    if (record.recordType != QLatin1StringView(recordType))
        return unexpected(RecordDecodingError::wrongRecordType(record.recordType));
    const auto sessionId = parseUuid(record.recordName);
    if (!sessionId)
        return unexpected(RecordDecodingError::invalidId(record.recordName));

    const QJsonObject& f = record.fields;
    const auto title = readText(f, u"title"_s);
    const auto status = readText(f, u"status"_s);
    const auto createdAt = readDate(f, u"createdAt"_s);
    const auto updatedAt = readDate(f, u"updatedAt"_s);
    const auto snapshotLines = readText(f, u"snapshotLines"_s);
    const auto snapshotUpdatedAt = readDate(f, u"snapshotUpdatedAt"_s);
    const auto schemaVersion = readWholeNumber(f, u"schemaVersion"_s);
    // One error covers all seven fields and does not say which was absent or unreadable. The
    // version is only decoded here; whether this build supports it is not decided.
    if (!title || !status || !createdAt || !updatedAt || !snapshotLines || !snapshotUpdatedAt || !schemaVersion)
        return unexpected(RecordDecodingError::missingRequiredField());

    // The values follow the declaration order of the members. macId is passed on unchecked, since
    // a record without it is still valid.
    return TerminalSessionRecord{
        *sessionId, readText(f, u"macId"_s), *title, *status, *createdAt, *updatedAt, *snapshotLines,
        *snapshotUpdatedAt, *schemaVersion,
    };
}

} // namespace velk::sync
