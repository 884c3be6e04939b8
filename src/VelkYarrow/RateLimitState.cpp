#include "RateLimitState.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace velk::yarrow {

namespace {

// An optional sign, then decimal digits and nothing else.
std::optional<qint64> parseRemaining(const QByteArray& text)
{
    const char* begin = text.constData();
    const char* end = begin + text.size();
    const char* digits = begin;
    if (digits != end && (*digits == '+' || *digits == '-'))
        ++digits;
    if (digits == end)
        return std::nullopt;
    for (const char* c = digits; c != end; ++c) {
        if (*c < '0' || *c > '9')
            return std::nullopt;
    }
    // from_chars takes a minus sign but not a plus sign.
    const char* start = (*begin == '-') ? begin : digits;
    qint64 value = 0;
    const auto [last, error] = std::from_chars(start, end, value);
    if (error != std::errc() || last != end)
        return std::nullopt;
    return value;
}

// The C library's string-to-double in the C locale, which must consume the whole text. strtod_l keeps a
// user's decimal-comma locale from changing what "60.5" means.
std::optional<QDateTime> parseReset(const QByteArray& text)
{
    if (text.isEmpty() || std::isspace(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const char* begin = text.constData();
    char* last = nullptr;
    const double seconds = strtod_l(begin, &last, cLocale);
    if (last != begin + text.size())
        return std::nullopt;
    // Infinity, NaN and values past what a date-time can hold have no instant; converting them would be
    // undefined, so they read as absent.
    constexpr double maxMilliseconds = 8.0e18;
    const double milliseconds = std::round(seconds * 1000.0);
    if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > maxMilliseconds)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(milliseconds), Qt::UTC);
}

} // namespace

RateLimitState RateLimitState::fromHeaders(const QList<std::pair<QByteArray, QByteArray>>& headers)
{
    RateLimitState state;
    for (const auto& [name, value] : headers) {
        const QByteArray lower = name.toLower();
        if (lower == "x-ratelimit-remaining")
            state.remaining = parseRemaining(value);
        else if (lower == "x-ratelimit-reset")
            state.resetAt = parseReset(value);
    }
    return state;
}

} // namespace velk::yarrow
