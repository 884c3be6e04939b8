#include "OrbTraits.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace velk {

namespace {

// splitmix64's finaliser: every input bit reaches every output bit.
std::uint64_t mix(std::uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

double unitAt(std::uint64_t h, int shift)
{
    return double((h >> shift) % 1000) / 1000.0;
}

} // namespace

OrbTraits orbTraits(const QUuid& sessionId)
{
    // Copied through a fixed array: with the sanitizers g++ cannot see that the bytes are always
    // 16 and refuses the build.
    const QByteArray bytes = sessionId.toRfc4122();
    std::array<char, 16> raw{};
    std::memcpy(raw.data(), bytes.constData(), std::min(raw.size(), std::size_t(bytes.size())));
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    std::memcpy(&high, raw.data(), 8);
    std::memcpy(&low, raw.data() + 8, 8);
    const std::uint64_t h = mix(mix(high) ^ low);
    return {(2 * unitAt(h, 0) - 1) * 70, 0.8 + 0.55 * unitAt(h, 13), 0.22 + 0.18 * unitAt(h, 27),
        0.92 + 0.2 * unitAt(h, 41)};
}

} // namespace velk
