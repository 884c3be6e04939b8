#pragma once

#include <VelkSync/SyncError.h>

#include <QString>

#include <variant>

namespace velk::sync {

// The sync failures that are the package's own, and server errors wrapped. Compared by case and payload.
struct VelkSyncError {
    struct SchemaTooNew {
        qint64 found = 0;
        qint64 max = 0;
        friend bool operator==(const SchemaTooNew&, const SchemaTooNew&) = default;
    };
    struct UnknownRecordType {
        QString type;
        friend bool operator==(const UnknownRecordType&, const UnknownRecordType&) = default;
    };
    struct Underlying {
        SyncError error;
        friend bool operator==(const Underlying&, const Underlying&) = default;
    };
    struct AccountUnavailable {
        friend bool operator==(const AccountUnavailable&, const AccountUnavailable&) = default;
    };

    std::variant<SchemaTooNew, UnknownRecordType, Underlying, AccountUnavailable> value;

    friend bool operator==(const VelkSyncError&, const VelkSyncError&) = default;
};

} // namespace velk::sync
