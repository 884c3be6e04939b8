#pragma once

#include <QHashFunctions>
#include <QMap>

#include <optional>

namespace velk::yarrow {

// Member-wise hashing of records whose fields include optionals, which Qt 6.4 has no qHash for. An
// absent value and a present one hash apart, as they compare apart.
template <class T>
size_t hashField(const T& value, size_t seed)
{
    using ::qHash;
    return qHash(value, seed);
}

template <class T>
size_t hashField(const std::optional<T>& value, size_t seed)
{
    return value ? hashField(*value, seed + 1) : seed;
}

// A QMap iterates in key order, so the hash does not depend on the order members arrived in.
template <class K, class V>
size_t hashField(const QMap<K, V>& map, size_t seed)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        seed = hashField(it.value(), hashField(it.key(), seed));
    return seed;
}

template <class... Fields>
size_t hashFields(size_t seed, const Fields&... fields)
{
    // The combining step of boost::hash_combine.
    ((seed ^= hashField(fields, 0) + 0x9e3779b9 + (seed << 6) + (seed >> 2)), ...);
    return seed;
}

} // namespace velk::yarrow
