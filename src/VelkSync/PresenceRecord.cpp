/*
 * Maps the presence state to a generic sync record and back, using the shared value forms of
 * RecordFields. Flags travel as 0 or 1, dates as UTC text and the reason as a fixed word. Reading
 * gathers the required fields first and checks them together, so one error stands for whichever
 * are absent or malformed.
 */
#include "PresenceRecord.h"

#include "RecordFields.h"

using namespace Qt::StringLiterals;

namespace velk::sync {

using namespace RecordFields;

QString toString(PresenceRecord::Reason reason)
{
    using Reason = PresenceRecord::Reason;
    switch (reason) {
    case Reason::frontmost: return u"frontmost"_s;
    case Reason::typing: return u"typing"_s;
    case Reason::manual: return u"manual"_s;
    case Reason::idleAbsent: return u"idle-absent"_s;
    }
    return {};
}

std::optional<PresenceRecord::Reason> presenceReasonFromString(QStringView text)
{
    using Reason = PresenceRecord::Reason;
    // This list is written out by hand: a reason left out of it could be written but not read
    // back.
    for (const auto reason : {Reason::frontmost, Reason::typing, Reason::manual, Reason::idleAbsent}) {
        if (toString(reason) == text)
            return reason;
    }
    return std::nullopt;
}

SyncRecord PresenceRecord::toSyncRecord() const
{
    SyncRecord record{QString::fromLatin1(recordType), QString::fromLatin1(recordName), std::nullopt, {}, {}};
    QJsonObject& f = record.fields;
    // A missing macId is written as null rather than left out; readText() turns null back into
    // none.
    f.insert(u"macId"_s, optionalTextValue(macId));
    f.insert(u"present"_s, boolValue(present));
    f.insert(u"reason"_s, toString(reason));
    f.insert(u"updatedAt"_s, dateValue(updatedAt));
    f.insert(u"schemaVersion"_s, schemaVersion);
    return record;
}

Expected<PresenceRecord, RecordDecodingError> PresenceRecord::fromSyncRecord(const SyncRecord& record)
{
    if (record.recordType != QLatin1StringView(recordType))
        return unexpected(RecordDecodingError::wrongRecordType(record.recordType));

    const QJsonObject& f = record.fields;
    const auto present = readWholeNumber(f, u"present"_s);
    const auto reasonText = readText(f, u"reason"_s);
    const auto reason = reasonText ? presenceReasonFromString(*reasonText) : std::nullopt;
    const auto updatedAt = readDate(f, u"updatedAt"_s);
    const auto schemaVersion = readWholeNumber(f, u"schemaVersion"_s);
    if (!present || !reason || !updatedAt || !schemaVersion)
        return unexpected(RecordDecodingError::missingRequiredField());

    // Only 1 means present; 0, 2 or another whole number reads as false. A macId of the wrong type
    // reads as none and does not fail the record.
    return PresenceRecord{readText(f, u"macId"_s), *present == 1, *reason, *updatedAt, *schemaVersion};
}

} // namespace velk::sync
