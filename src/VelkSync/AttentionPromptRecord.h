/*
 * Declares the prompt as a plain value with its enums, its conversions to and from SyncRecord, and
 * the free functions that turn each enum into its stored text and back. AnswerRecord uses the same
 * Kind and the same text functions, so a change to the kinds affects both record types.
 */
#pragma once

#include <VelkSupport/Expected.h>
#include <VelkSync/RecordDecodingError.h>
#include <VelkSync/SyncRecord.h>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUuid>

#include <array>
#include <optional>

namespace velk::sync {

// A terminal waiting for the user, as published for the phone companion; written again with its resolution.
struct AttentionPromptRecord {
    // A new kind needs a text in toString and an entry in allPromptKinds; with the text alone it
    // could be written but not read back.
    enum class Kind { yesNo, password, claudeCodePermission, menuSelect, sshConfirm, sudo, custom };
    enum class Source { pattern, heuristic, llm };
    enum class ResolvedBy { mac, ios, sessionEnded };

    static constexpr auto recordType = "AttentionPrompt";

    QUuid promptId;
    QUuid sessionId;
    Kind kind = Kind::custom;
    Source source = Source::pattern;
    QString trigger;
    QStringList choices;
    bool requiresPassword = false;
    QDateTime createdAt;
    // Decoded independently of resolvedBy, so either can be set without the other.
    std::optional<QDateTime> resolvedAt;
    std::optional<ResolvedBy> resolvedBy;
    // Decoding requires a number here but does not compare it with any supported version.
    qint64 schemaVersion = 1;

    // The kind of a detected question from its category label and the program it came from.
    static Kind kindFor(QStringView category, std::optional<QStringView> context);

    SyncRecord toSyncRecord() const;
    static Expected<AttentionPromptRecord, RecordDecodingError> fromSyncRecord(const SyncRecord& record);

    friend bool operator==(const AttentionPromptRecord&, const AttentionPromptRecord&) = default;
};

// The values promptKindFromString searches.
inline constexpr std::array allPromptKinds{
    AttentionPromptRecord::Kind::yesNo,      AttentionPromptRecord::Kind::password,
    AttentionPromptRecord::Kind::claudeCodePermission, AttentionPromptRecord::Kind::menuSelect,
    AttentionPromptRecord::Kind::sshConfirm, AttentionPromptRecord::Kind::sudo,
    AttentionPromptRecord::Kind::custom,
};

QString toString(AttentionPromptRecord::Kind kind);
QString toString(AttentionPromptRecord::Source source);
QString toString(AttentionPromptRecord::ResolvedBy resolvedBy);
// The three parsers return an empty optional for a text that matches no enumerator.
std::optional<AttentionPromptRecord::Kind> promptKindFromString(QStringView text);
std::optional<AttentionPromptRecord::Source> promptSourceFromString(QStringView text);
std::optional<AttentionPromptRecord::ResolvedBy> resolvedByFromString(QStringView text);

} // namespace velk::sync
