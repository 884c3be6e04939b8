#pragma once

#include <VelkSync/SyncError.h>

#include <variant>

namespace velk::sync {

// What to do after a failed sync call: try the same operation again after a delay, or give up.
class RetryDecision {
public:
    static RetryDecision retry(double after) { return RetryDecision(after); }
    static RetryDecision fatal() { return RetryDecision(); }

    // By the error's numeric code alone; the server's suggested delay is used as it is, 5 s without one.
    static RetryDecision from(const SyncError& error);

    bool isRetry() const { return m_retry; }
    // Seconds to wait; meaningful only for a retry.
    double after() const { return m_after; }

    // Two retries are equal when their delays are (a delay that is not a number equals nothing).
    friend bool operator==(const RetryDecision& a, const RetryDecision& b)
    {
        if (a.m_retry != b.m_retry)
            return false;
        return !a.m_retry || a.m_after == b.m_after;
    }

private:
    RetryDecision() = default;
    explicit RetryDecision(double after)
        : m_retry(true)
        , m_after(after)
    {
    }

    bool m_retry = false;
    double m_after = 0;
};

} // namespace velk::sync
