/*
 * Finds how far one drawn glyph reaches along a row: the first cell's head character picks the
 * case, flag or pictograph, and a pictograph then grows cell by cell for as long as the next cell
 * joins or tones the one before.
 */
#include "EmojiSequence.h"

#include <algorithm>

namespace velk::term {

namespace {

constexpr char32_t zeroWidthJoiner = 0x200D;

bool isRegionalIndicator(char32_t c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

bool isSkinTone(char32_t c)
{
    return c >= 0x1F3FB && c <= 0x1F3FF;
}

// The pictographs emoji sequences are built of: the emoji blocks of plane 1 and the symbols,
// arrows and dingbats of the BMP.
bool isPictograph(char32_t c)
{
    return (c >= 0x1F000 && c <= 0x1FAFF && !isRegionalIndicator(c)) || (c >= 0x2190 && c <= 0x2BFF);
}

char32_t lastCharacter(const Cell& cell)
{
    char32_t last = 0;
    for (char32_t c : cell.characters) {
        if (c == 0)
            break;
        last = c;
    }
    return last;
}

int endOf(const std::vector<Cell>& cells, int column)
{
    // A width of 0 still counts as one column, so the end moves forward on every step and the loop
    // below finishes.
    return column + std::max<int>(cells[static_cast<size_t>(column)].width, 1);
}

} // namespace

int emojiSequenceEnd(const std::vector<Cell>& cells, int first)
{
    const Cell& start = cells[static_cast<size_t>(first)];
    int end = endOf(cells, first);
    const char32_t head = start.characters[0];
    if (head < 0x2190)
        return end;
    const int count = static_cast<int>(cells.size());
    if (isRegionalIndicator(head)) {
        // Takes two indicators at most: four in a row starting at `first` give only the first
        // pair.
        const bool pair = end < count && isRegionalIndicator(cells[static_cast<size_t>(end)].characters[0]);
        return pair ? endOf(cells, end) : end;
    }
    if (!isPictograph(head))
        return end;
    const Cell* last = &start;
    while (end < count) {
        const Cell& next = cells[static_cast<size_t>(end)];
        const char32_t nextHead = next.characters[0];
        // The joiner sits at the end of the previous cell's characters, not in a cell of its own.
        // With two-column cells at 4 and 6, the first ending in a joiner, the end goes from 6 to
        // 8.
        const bool joined = lastCharacter(*last) == zeroWidthJoiner && isPictograph(nextHead);
        const bool toned = isSkinTone(nextHead) && !isSkinTone(last->characters[0]);
        if (!joined && !toned)
            break;
        last = &next;
        end = endOf(cells, end);
    }
    return end;
}

} // namespace velk::term
