#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <optional>
#include <utility>

namespace velk::yarrow {

// The service's rate-limit headers as read from one HTTP response; both members may be absent.
struct RateLimitState {
    std::optional<qint64> remaining;
    std::optional<QDateTime> resetAt;

    // Header names are matched in any letter case; when a name comes twice, the later one counts.
    static RateLimitState fromHeaders(const QList<std::pair<QByteArray, QByteArray>>& headers);

    friend bool operator==(const RateLimitState&, const RateLimitState&) = default;
};

} // namespace velk::yarrow
