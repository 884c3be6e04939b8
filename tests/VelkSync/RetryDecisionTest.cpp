/*
 * Checks how a sync error is turned into a retry or a fatal decision, and how decisions and
 * VelkSyncError values compare. The table builds each error from a code and an optional suggested
 * delay, then compares the decision with the expected one. The comparison tests support that
 * table, since it relies on equality taking the delay into account.
 */
#include <VelkSync/RetryDecision.h>
#include <VelkSync/VelkSyncError.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace velk::sync {
namespace {

TEST(RetryDecision, FollowsTheCodeAndTheSuggestedDelay)
{
    struct Case {
        const char* name;
        int code;
        // A QVariant, so a row can hold a whole number, a fraction, text or nothing.
        QVariant retryAfter;
        RetryDecision expected;
    };
    // For retryable codes a numeric delay is used as given, and a missing or non-numeric one falls
    // back to 5 seconds: "soon" gives retry(5). An expired change token retries at once, so its 30
    // becomes 0. The remaining codes are fatal, and a delay does not change that, as
    // partialFailure with 3 shows.
    const Case cases[] = {
        {"rate limited with 30 s", SyncError::requestRateLimited, 30, RetryDecision::retry(30)},
        {"rate limited with 1.5 s", SyncError::requestRateLimited, 1.5, RetryDecision::retry(1.5)},
        {"rate limited without a delay", SyncError::requestRateLimited, {}, RetryDecision::retry(5)},
        {"zone busy with text", SyncError::zoneBusy, u"soon"_s, RetryDecision::retry(5)},
        {"network unavailable", SyncError::networkUnavailable, {}, RetryDecision::retry(5)},
        {"network failure", SyncError::networkFailure, 2, RetryDecision::retry(2)},
        {"service unavailable", SyncError::serviceUnavailable, 12, RetryDecision::retry(12)},
        {"token expired ignores the delay", SyncError::changeTokenExpired, 30, RetryDecision::retry(0)},
        {"not authenticated", SyncError::notAuthenticated, {}, RetryDecision::fatal()},
        {"partial failure", SyncError::partialFailure, 3, RetryDecision::fatal()},
        {"server record changed", SyncError::serverRecordChanged, {}, RetryDecision::fatal()},
        {"zone not found", SyncError::zoneNotFound, {}, RetryDecision::fatal()},
        {"quota exceeded", SyncError::quotaExceeded, {}, RetryDecision::fatal()},
        {"user deleted zone", SyncError::userDeletedZone, {}, RetryDecision::fatal()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RetryDecision::from(SyncError::make(c.code, u"x"_s, c.retryAfter)), c.expected);
    }
}

TEST(RetryDecision, ComparesByCaseAndDelay)
{
    EXPECT_EQ(RetryDecision::retry(5), RetryDecision::retry(5));
    EXPECT_NE(RetryDecision::retry(5), RetryDecision::retry(0));
    EXPECT_NE(RetryDecision::retry(5), RetryDecision::fatal());
    EXPECT_EQ(RetryDecision::fatal(), RetryDecision::fatal());
    // NaN is unequal to itself, so two such decisions differ although they were built alike.
    EXPECT_NE(RetryDecision::retry(std::nan("")), RetryDecision::retry(std::nan("")));
}

TEST(VelkSyncError, ComparesByCaseAndPayload)
{
    // Message and delay stay fixed, so two wrapped errors can differ only in their code.
    const auto wrapped = [](int code) {
        return VelkSyncError{VelkSyncError::Underlying{SyncError::make(code, u"HTTP 503"_s, 3)}};
    };
    EXPECT_EQ(wrapped(SyncError::serviceUnavailable), wrapped(SyncError::serviceUnavailable));
    EXPECT_NE(wrapped(SyncError::serviceUnavailable), wrapped(SyncError::networkFailure));
    // Only the first number varies between calls, so 2 against 3 shows that the payload counts
    // within the same case.
    const auto tooNew = [](qint64 found) { return VelkSyncError{VelkSyncError::SchemaTooNew{found, 1}}; };
    EXPECT_EQ(tooNew(2), tooNew(2));
    EXPECT_NE(tooNew(2), tooNew(3));
    EXPECT_NE(VelkSyncError{VelkSyncError::UnknownRecordType{u"Note"_s}}, VelkSyncError{VelkSyncError::AccountUnavailable{}});
}

} // namespace
} // namespace velk::sync
