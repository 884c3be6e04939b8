/*
 * Declares the session record and its conversion to and from SyncRecord, which between them cover
 * every member.
 */
#pragma once

#include <VelkSupport/Expected.h>
#include <VelkSync/RecordDecodingError.h>
#include <VelkSync/SyncRecord.h>

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace velk::sync {

// One open terminal as the phone companion lists it.
struct TerminalSessionRecord {
    static constexpr auto recordType = "TerminalSession";

    // Stored as the record's name, not among its fields. fromSyncRecord fills the members by
    // position, so reordering them here means reordering them there.
    QUuid sessionId;
    // The one member a stored record may lack.
    std::optional<QString> macId;
    QString title;
    QString status;
    QDateTime createdAt;
    QDateTime updatedAt;
    QString snapshotLines;
    QDateTime snapshotUpdatedAt;
    qint64 schemaVersion = 1;

    SyncRecord toSyncRecord() const;
    static Expected<TerminalSessionRecord, RecordDecodingError> fromSyncRecord(const SyncRecord& record);

    friend bool operator==(const TerminalSessionRecord&, const TerminalSessionRecord&) = default;
};

} // namespace velk::sync
