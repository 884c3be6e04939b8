/*
 * Feeds header lists to RateLimitState::fromHeaders and checks the two optional members it fills.
 * Each is read from its own header, and text that can't be read leaves the member unset instead of
 * raising an error. The two headers follow different number rules: the count is a plain integer,
 * the reset may have a fraction or an exponent.
 */
#include "Printers.h"

#include <VelkYarrow/RateLimitState.h>

#include <gtest/gtest.h>

#include <limits>

using namespace velk::yarrow;

namespace {

RateLimitState readRemaining(const QByteArray& name, const QByteArray& value)
{
    return RateLimitState::fromHeaders({{name, value}});
}

TEST(RateLimitState, ReadsTheRemainingCountAsAStrictSignedInteger)
{
    // The whole value must be an optional sign and digits within qint64. White space on either
    // side, a second sign or a joined list such as "5, 6" gives no count, not a partial one.
    const struct {
        QByteArray value;
        std::optional<qint64> expected;
    } cases[] = {
        {"42", 42},
        {"+7", 7},
        {"-1", -1},
        {"0", 0},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"4.5", std::nullopt},
        {" 42", std::nullopt},
        {"42 ", std::nullopt},
        {"1e3", std::nullopt},
        {"+-5", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
        {"5, 6", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(readRemaining("x-ratelimit-remaining", c.value).remaining, c.expected);
    }
}

TEST(RateLimitState, ReadsTheResetAsSecondsSinceTheEpoch)
{
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    // A fraction is kept to the millisecond, so "60.5" is 60,500 ms after the epoch. "1e300" is a
    // finite number but far beyond what a date can hold, so it is refused like "inf".
    const struct {
        QByteArray value;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"60", epoch.addSecs(60)},
        {"60.5", epoch.addMSecs(60'500)},
        {"6e1", epoch.addSecs(60)},
        {"1700000000", QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC)},
        {" 60", std::nullopt},
        {"60s", std::nullopt},
        {"", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e300", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(RateLimitState::fromHeaders({{"x-ratelimit-reset", c.value}}).resetAt, c.expected);
    }
}

TEST(RateLimitState, MatchesHeaderNamesInAnyCaseAndIgnoresOthers)
{
    const auto state = RateLimitState::fromHeaders(
        {{"X-RateLimit-Remaining", "42"}, {"X-RATELIMIT-RESET", "60"}, {"Retry-After", "5"}});
    EXPECT_EQ(state.remaining, 42);
    EXPECT_EQ(state.resetAt, QDateTime::fromSecsSinceEpoch(60, Qt::UTC));
    // With no headers at all the result equals a default state.
    EXPECT_EQ(RateLimitState::fromHeaders({}), RateLimitState{});
}

} // namespace
