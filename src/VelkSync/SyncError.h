#pragma once

#include <QString>
#include <QVariant>

namespace velk::sync {

// A failed sync operation, with the numeric codes that the retry decisions read. `retryAfter` is what
// the server suggested: a number of seconds, or whatever text it sent when that was not a number;
// invalid when it suggested nothing. The message never holds record contents.
struct SyncError {
    enum Code : int {
        partialFailure = 2,
        networkUnavailable = 3,
        networkFailure = 4,
        serviceUnavailable = 6,
        requestRateLimited = 7,
        notAuthenticated = 9,
        unknownItem = 11,
        serverRecordChanged = 14,
        serverRejectedRequest = 15,
        changeTokenExpired = 21,
        zoneBusy = 23,
        quotaExceeded = 25,
        zoneNotFound = 26,
        userDeletedZone = 28,
    };

    int code = serverRejectedRequest;
    QVariant retryAfter;
    QString message;

    static SyncError make(int code, QString message, QVariant retryAfter = {})
    {
        return SyncError{code, std::move(retryAfter), std::move(message)};
    }

    friend bool operator==(const SyncError&, const SyncError&) = default;
};

} // namespace velk::sync
