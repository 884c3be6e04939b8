#pragma once

#include "ScreenCell.h"

#include <array>
#include <unordered_map>
#include <vector>

namespace velk::term {

// The distinct styles the cells of an emulator's two screens use, each kept once; a cell holds
// its style's index, so a row's styles compare as integers. Index 0 is the default style. Styles
// that no cell uses any more stay until compact(), which the emulator calls between chunks of
// output, never while it holds indexes of its own.
class StyleTable {
public:
    StyleTable();

    const PackedStyle& at(StyleIndex index) const { return m_styles[index]; }
    StyleIndex intern(const PackedStyle& style);
    size_t size() const { return m_styles.size(); }
    // Whether a blank cell in the style looks like one that was never written.
    bool isPlainBlank(const ScreenCell& cell) const
    {
        return cell.isBlankCharacter() && (cell.style() == 0 || at(cell.style()).isPlainBackground());
    }

    // True once enough styles came since the last compaction that looking for unused ones pays.
    bool needsCompacting() const { return m_styles.size() >= m_compactAt; }
    // Keeps only the styles `used` marks (by index), renumbered in order; returns each old index's
    // new one, which the caller applies to every cell.
    std::vector<StyleIndex> compact(const std::vector<bool>& used);

private:
    struct Hash {
        size_t operator()(const PackedStyle& style) const;
    };

    struct Recent {
        PackedStyle style;
        StyleIndex index = 0;
    };

    std::vector<PackedStyle> m_styles;
    std::unordered_map<PackedStyle, StyleIndex, Hash> m_indexes;
    // Styles looked up lately, by their hash: output that colours every word switches between a
    // few styles all the time, and these spare it the map. An unused slot holds the default style.
    static constexpr int recentBits = 6;
    std::array<Recent, 1 << recentBits> m_recent{};
    size_t m_compactAt;
};

} // namespace velk::term
