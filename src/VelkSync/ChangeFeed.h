#pragma once

#include <VelkSupport/Expected.h>
#include <VelkSync/ChangeTokenStore.h>
#include <VelkSync/SyncDatabase.h>

#include <QCoro/QCoroTask>

#include <functional>

namespace velk::sync {

// What changed in the zone since the stored token: the records of one round, in the server's order.
struct ChangeFeedEvent {
    QList<SyncRecord> changedRecords;
    // Name and record type of each deleted record.
    QList<std::pair<QString, QString>> deletedRecordIDs;
};

// Reads the zone's changes since the stored token, round by round while the server has more. Each
// round's records go to the consumer as they arrive, so a long history is never held whole, and the
// token moves past a round only after the consumer has had it: a failure in a later round loses
// nothing, the next fetch starts after the last round handed over. A token the server no longer knows
// is removed and reported as changeTokenExpired, so the retry reads the zone from the beginning.
// One fetch at a time per feed; the feed and its token store outlive the fetch.
class ChangeFeed {
public:
    using Consumer = std::function<void(const ChangeFeedEvent&)>;

    static constexpr int defaultRoundSize = 500;

    ChangeFeed(SyncDatabase database, ChangeTokenStore& tokens, int roundSize = defaultRoundSize);

    QCoro::Task<Expected<void, SyncError>> fetchChanges(Consumer consumer);

private:
    SyncDatabase m_database;
    ChangeTokenStore& m_tokens;
    int m_roundSize;
};

} // namespace velk::sync
