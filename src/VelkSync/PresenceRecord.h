#pragma once

#include <VelkSupport/Expected.h>
#include <VelkSync/RecordDecodingError.h>
#include <VelkSync/SyncRecord.h>

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace velk::sync {

// Whether the user is at the computer, and why. One per database: every writer uses the same name.
struct PresenceRecord {
    enum class Reason { frontmost, typing, manual, idleAbsent };

    static constexpr auto recordType = "Presence";
    static constexpr auto recordName = "default";

    std::optional<QString> macId;
    bool present = false;
    Reason reason = Reason::manual;
    QDateTime updatedAt;
    qint64 schemaVersion = 1;

    SyncRecord toSyncRecord() const;
    // The record's name is not looked at: a presence record of any name reads.
    static Expected<PresenceRecord, RecordDecodingError> fromSyncRecord(const SyncRecord& record);

    friend bool operator==(const PresenceRecord&, const PresenceRecord&) = default;
};

QString toString(PresenceRecord::Reason reason);
std::optional<PresenceRecord::Reason> presenceReasonFromString(QStringView text);

} // namespace velk::sync
