/*
 * Converts prompts to sync records and back, and maps their three enums to the texts stored in the
 * fields. Each toString is the single source of a text, and the matching parser finds a value by
 * comparing against it, so both directions stay in step. Decoding stops at the first required
 * field that is absent or unknown, while choices, requiresPassword and the two resolution fields
 * may be missing. kindFor stands apart from the conversions and classifies a newly detected
 * question.
 */
#include "AttentionPromptRecord.h"

#include "RecordFields.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace velk::sync {

using namespace RecordFields;

// These texts are written into records and matched again on reading. Changing one makes records
// that already hold the old text undecodable.
QString toString(AttentionPromptRecord::Kind kind)
{
    using Kind = AttentionPromptRecord::Kind;
    switch (kind) {
    case Kind::yesNo: return u"yesNo"_s;
    case Kind::password: return u"password"_s;
    case Kind::claudeCodePermission: return u"claudeCodePermission"_s;
    case Kind::menuSelect: return u"menuSelect"_s;
    case Kind::sshConfirm: return u"sshConfirm"_s;
    case Kind::sudo: return u"sudo"_s;
    case Kind::custom: return u"custom"_s;
    }
    // Reached only by a value outside the enumerators; the result is then a null string.
    return {};
}

QString toString(AttentionPromptRecord::Source source)
{
    using Source = AttentionPromptRecord::Source;
    switch (source) {
    case Source::pattern: return u"pattern"_s;
    case Source::heuristic: return u"heuristic"_s;
    case Source::llm: return u"llm"_s;
    }
    return {};
}

QString toString(AttentionPromptRecord::ResolvedBy resolvedBy)
{
    using ResolvedBy = AttentionPromptRecord::ResolvedBy;
    switch (resolvedBy) {
    case ResolvedBy::mac: return u"mac"_s;
    case ResolvedBy::ios: return u"ios"_s;
    // The text has a hyphen and so differs from the enumerator's name.
    case ResolvedBy::sessionEnded: return u"session-ended"_s;
    }
    return {};
}

// Tries each entry of allPromptKinds, so a kind missing from that array is never recognised, even
// if toString knows it. The match is exact and case-sensitive.
std::optional<AttentionPromptRecord::Kind> promptKindFromString(QStringView text)
{
    for (const auto kind : allPromptKinds) {
        if (toString(kind) == text)
            return kind;
    }
    return std::nullopt;
}

std::optional<AttentionPromptRecord::Source> promptSourceFromString(QStringView text)
{
    using Source = AttentionPromptRecord::Source;
    // This list is written out by hand: a new source has to be added here too, or its text reads
    // as no value.
    for (const auto source : {Source::pattern, Source::heuristic, Source::llm}) {
        if (toString(source) == text)
            return source;
    }
    return std::nullopt;
}

std::optional<AttentionPromptRecord::ResolvedBy> resolvedByFromString(QStringView text)
{
    using ResolvedBy = AttentionPromptRecord::ResolvedBy;
    for (const auto resolvedBy : {ResolvedBy::mac, ResolvedBy::ios, ResolvedBy::sessionEnded}) {
        if (toString(resolvedBy) == text)
            return resolvedBy;
    }
    return std::nullopt;
}

// The context outranks the category: category "Password" with context "sudo apt" gives sudo, and
// only a context without a known program name falls through to the category.
AttentionPromptRecord::Kind AttentionPromptRecord::kindFor(QStringView category, std::optional<QStringView> context)
{
    if (context) {
        const QString lowered = context->toString().toLower();
        // The order decides when several names occur: "ssh host sudo reboot" gives sudo, since
        // that test comes before the one for ssh. These are substring tests on lowered text, so
        // "sshfs" counts as ssh as well.
        if (lowered.contains(u"claude code"_s))
            return Kind::claudeCodePermission;
        if (lowered.contains(u"sudo"_s))
            return Kind::sudo;
        if (lowered.contains(u"ssh"_s))
            return Kind::sshConfirm;
    }
    // Category labels are compared exactly, unlike the context: "password" in lower case ends up
    // as custom.
    if (category == u"Yes/No"_s || category == u"Confirm"_s)
        return Kind::yesNo;
    if (category == u"Password"_s)
        return Kind::password;
    if (category == u"Select"_s)
        return Kind::menuSelect;
    return Kind::custom;
}

SyncRecord AttentionPromptRecord::toSyncRecord() const
{
    SyncRecord record{QString::fromLatin1(recordType), uuidText(promptId), std::nullopt, {}, {}};
    QJsonObject& f = record.fields;
    f.insert(u"sessionRef"_s, uuidText(sessionId));
    f.insert(u"kind"_s, toString(kind));
    f.insert(u"source"_s, toString(source));
    f.insert(u"trigger"_s, trigger);
    f.insert(u"choices"_s, QJsonArray::fromStringList(choices));
    f.insert(u"requiresPassword"_s, boolValue(requiresPassword));
    f.insert(u"createdAt"_s, dateValue(createdAt));
    f.insert(u"resolvedAt"_s, optionalDateValue(resolvedAt));
    // An unresolved prompt writes an explicit null here, whereas an answer without a choice leaves
    // its field out.
    f.insert(u"resolvedBy"_s, resolvedBy ? QJsonValue(toString(*resolvedBy)) : QJsonValue(QJsonValue::Null));
    f.insert(u"schemaVersion"_s, schemaVersion);
    return record;
}

Expected<AttentionPromptRecord, RecordDecodingError> AttentionPromptRecord::fromSyncRecord(const SyncRecord& record)
{
    if (record.recordType != QLatin1StringView(recordType))
        return unexpected(RecordDecodingError::wrongRecordType(record.recordType));
    const auto promptId = parseUuid(record.recordName);
    if (!promptId)
        return unexpected(RecordDecodingError::invalidId(record.recordName));

    const QJsonObject& f = record.fields;
    const auto sessionId = readReference(f, u"sessionRef"_s);
    if (!sessionId)
        return unexpected(RecordDecodingError::missingRequiredField());
    const auto kindText = readText(f, u"kind"_s);
    const auto kind = kindText ? promptKindFromString(*kindText) : std::nullopt;
    if (!kind)
        return unexpected(RecordDecodingError::missingRequiredField());
    const auto sourceText = readText(f, u"source"_s);
    // A source that is present but unknown fails the decoding just as an absent one does.
    const auto source = sourceText ? promptSourceFromString(*sourceText) : std::nullopt;
    if (!source)
        return unexpected(RecordDecodingError::missingRequiredField());
    const auto trigger = readText(f, u"trigger"_s);
    if (!trigger)
        return unexpected(RecordDecodingError::missingRequiredField());
    const auto createdAt = readDate(f, u"createdAt"_s);
    if (!createdAt)
        return unexpected(RecordDecodingError::missingRequiredField());
    const auto schemaVersion = readWholeNumber(f, u"schemaVersion"_s);
    if (!schemaVersion)
        return unexpected(RecordDecodingError::missingRequiredField());

    // An unknown resolver does not fail the decoding; the prompt then reads with an empty
    // resolvedBy, although resolvedAt may be set.
    const auto resolvedByText = readText(f, u"resolvedBy"_s);
    // The values follow the member order of the struct. Choices that cannot be read become an
    // empty list.
    return AttentionPromptRecord{
        *promptId,
        *sessionId,
        *kind,
        *source,
        *trigger,
        readTextList(f, u"choices"_s).value_or(QStringList()),
        readFlag(f, u"requiresPassword"_s),
        *createdAt,
        readDate(f, u"resolvedAt"_s),
        resolvedByText ? resolvedByFromString(*resolvedByText) : std::nullopt,
        *schemaVersion,
    };
}

} // namespace velk::sync
