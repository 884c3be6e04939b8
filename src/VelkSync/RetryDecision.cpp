/*
 * Sorts a failed sync call into retry or give up by its error code. The codes treated as temporary
 * take the suggested delay when it is numeric, an expired change token retries at once, and every
 * other code is fatal.
 */
#include "RetryDecision.h"

namespace velk::sync {

namespace {

constexpr double defaultDelaySeconds = 5.0;

double suggestedDelay(const QVariant& retryAfter)
{
    switch (retryAfter.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return retryAfter.toDouble();
    // An unset value or a text such as "30" lands here and gives 5 seconds; text is not parsed.
    default:
        return defaultDelaySeconds;
    }
}

} // namespace

RetryDecision RetryDecision::from(const SyncError& error)
{
    switch (error.code) {
    case SyncError::networkUnavailable:
    case SyncError::networkFailure:
    case SyncError::serviceUnavailable:
    case SyncError::requestRateLimited:
    case SyncError::zoneBusy:
        return retry(suggestedDelay(error.retryAfter));
    case SyncError::changeTokenExpired:
        return retry(0);
    default:
        return fatal();
    }
}

} // namespace velk::sync
