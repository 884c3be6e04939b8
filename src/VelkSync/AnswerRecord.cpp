/*
 * Converts an answer into the generic sync record and back. The answer's id becomes the record
 * name, its text goes into encryptedValues and the other members into the plain fields. Decoding
 * checks the record type, then the name, then each required field, and returns at the first
 * problem, so a caller gets a whole answer or a single error.
 */
#include "AnswerRecord.h"

#include "RecordFields.h"

using namespace Qt::StringLiterals;

namespace velk::sync {

using namespace RecordFields;

SyncRecord AnswerRecord::toSyncRecord() const
{
    SyncRecord record{QString::fromLatin1(recordType), uuidText(answerId), std::nullopt, {}, {}};
    QJsonObject& f = record.fields;
    f.insert(u"promptRef"_s, uuidText(promptId));
    f.insert(u"kind"_s, toString(kind));
    record.encryptedValues.insert(u"text"_s, text);
    // Left out, not cleared: an answer without a choice leaves a stored choice alone.
    if (choiceIndex)
        f.insert(u"choiceIndex"_s, *choiceIndex);
    f.insert(u"createdAt"_s, dateValue(createdAt));
    f.insert(u"createdByDeviceName"_s, createdByDeviceName);
    f.insert(u"schemaVersion"_s, schemaVersion);
    return record;
}

Expected<AnswerRecord, RecordDecodingError> AnswerRecord::fromSyncRecord(const SyncRecord& record)
{
    if (record.recordType != QLatin1StringView(recordType))
        return unexpected(RecordDecodingError::wrongRecordType(record.recordType));
    const auto answerId = parseUuid(record.recordName);
    if (!answerId)
        return unexpected(RecordDecodingError::invalidId(record.recordName));

    const QJsonObject& f = record.fields;
    const auto promptId = readReference(f, u"promptRef"_s);
    if (!promptId)
        return unexpected(RecordDecodingError::missingRequiredField());
    const auto kindText = readText(f, u"kind"_s);
    // An absent kind and one that promptKindFromString does not know end in the same
    // missingRequiredField error, so a peer that sends a new kind makes the whole answer
    // undecodable here.
    const auto kind = kindText ? promptKindFromString(*kindText) : std::nullopt;
    if (!kind)
        return unexpected(RecordDecodingError::missingRequiredField());
    // Only the sealed value counts: a "text" among the plain fields was never protected.
    const auto text = readText(record.encryptedValues, u"text"_s);
    if (!text)
        return unexpected(RecordDecodingError::missingRequiredField());
    const auto createdAt = readDate(f, u"createdAt"_s);
    if (!createdAt)
        return unexpected(RecordDecodingError::missingRequiredField());
    const auto deviceName = readText(f, u"createdByDeviceName"_s);
    if (!deviceName)
        return unexpected(RecordDecodingError::missingRequiredField());
    const auto schemaVersion = readWholeNumber(f, u"schemaVersion"_s);
    if (!schemaVersion)
        return unexpected(RecordDecodingError::missingRequiredField());

    // The values follow the member order of the struct. choiceIndex is handed on as an optional:
    // without a readable number the answer simply has no choice, and decoding still succeeds.
    return AnswerRecord{
        *answerId, *promptId, *kind, *text, readWholeNumber(f, u"choiceIndex"_s), *createdAt, *deviceName,
        *schemaVersion,
    };
}

} // namespace velk::sync
