/*
 * Declares the answer as a plain value, compared member by member, with a pair of conversions to
 * and from SyncRecord.
 */
#pragma once

#include <VelkSupport/Expected.h>
#include <VelkSync/AttentionPromptRecord.h>
#include <VelkSync/RecordDecodingError.h>
#include <VelkSync/SyncRecord.h>

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace velk::sync {

// An answer the phone companion gave to a prompt. Its text travels sealed.
struct AnswerRecord {
    static constexpr auto recordType = "Answer";

    // fromSyncRecord fills the members by position, so adding or moving one means changing its
    // initializer list as well.
    QUuid answerId;
    QUuid promptId;
    AttentionPromptRecord::Kind kind = AttentionPromptRecord::Kind::custom;
    QString text;
    // Empty for an answer without a choice.
    std::optional<qint64> choiceIndex;
    QDateTime createdAt;
    QString createdByDeviceName;
    qint64 schemaVersion = 1;

    SyncRecord toSyncRecord() const;
    static Expected<AnswerRecord, RecordDecodingError> fromSyncRecord(const SyncRecord& record);

    friend bool operator==(const AnswerRecord&, const AnswerRecord&) = default;
};

} // namespace velk::sync
