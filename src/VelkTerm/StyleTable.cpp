#include "StyleTable.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace velk::term {

namespace {

// Most screens use a few dozen styles; a table this size is looked over only when a program
// paints with many colours, and then after as many new styles again as it kept the last time.
constexpr size_t minimumCompactAt = 1024;
// Cells index 24 bits. Two screens of the largest size hold fewer distinct styles than this,
// and compaction between chunks of output keeps the table under it.
constexpr size_t maxStyles = size_t{1} << 24;

} // namespace

size_t StyleTable::Hash::operator()(const PackedStyle& style) const
{
    quint64 words[2];
    std::memcpy(words, &style, sizeof(words));
    return static_cast<size_t>((words[0] * 0x9E3779B97F4A7C15ull) ^ (words[1] * 0xC2B2AE3D27D4EB4Full));
}

StyleTable::StyleTable()
    : m_styles{PackedStyle{}}
    , m_compactAt(minimumCompactAt)
{
}

StyleIndex StyleTable::intern(const PackedStyle& style)
{
    if (style == PackedStyle{})
        return 0;
    // The top bits of the hash: its low bits come from the foreground's alone.
    Recent& recent = m_recent[Hash{}(style) >> (std::numeric_limits<size_t>::digits - recentBits)];
    if (recent.style == style)
        return recent.index;
    if (m_styles.size() >= maxStyles) {
        // Compaction keeps the table far below this. Should it ever be reached, the cell falls back
        // to the default style rather than taking another cell's.
        return 0;
    }
    recent = {style, static_cast<StyleIndex>(m_styles.size())};
    m_styles.push_back(style);
    return recent.index;
}

std::vector<StyleIndex> StyleTable::compact(const std::vector<bool>& used)
{
    std::vector<StyleIndex> renumbered(m_styles.size(), 0);
    std::vector<PackedStyle> kept;
    // A style that came back after it left the recent ones got a second index: the two become one.
    std::unordered_map<PackedStyle, StyleIndex, Hash> indexes;
    for (size_t index = 0; index < m_styles.size(); ++index) {
        if (index != 0 && !(index < used.size() && used[index]))
            continue;
        const auto [entry, added] = indexes.try_emplace(m_styles[index], static_cast<StyleIndex>(kept.size()));
        if (added)
            kept.push_back(m_styles[index]);
        renumbered[index] = entry->second;
    }
    m_styles = std::move(kept);
    m_recent = {};
    m_compactAt = std::max(minimumCompactAt, 2 * m_styles.size());
    return renumbered;
}

} // namespace velk::term
