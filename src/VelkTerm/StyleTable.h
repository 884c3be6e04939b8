#pragma once

#include "ScreenCell.h"

#include <array>
#include <vector>

namespace velk::term {

// The styles the cells of an emulator's two screens use; a cell holds its style's index, so a
// row's styles compare as integers. Index 0 is the default style and no other index holds it.
// A style is looked for only among the recently used ones, so one that comes back later may get
// a second index (equal indexes are equal styles, not always the reverse) until compact(), which
// drops the styles no cell uses and merges equal ones. The emulator calls it between chunks of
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
    // Keeps only the styles `used` marks (by index), renumbered in order with equal ones merged;
    // returns each old index's new one, which the caller applies to every cell.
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
    // Styles looked up lately, by their hash: output that colours every word switches between a
    // few styles all the time. An unused slot holds the default style.
    static constexpr int recentBits = 6;
    std::array<Recent, 1 << recentBits> m_recent{};
    size_t m_compactAt;
};

} // namespace velk::term
