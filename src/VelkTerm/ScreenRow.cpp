/*
 * Edits one row in place while keeping its cells, its marks and its extent in agreement. Erasing,
 * inserting and deleting first deal with wide characters cut at the edges, then change the cells,
 * then drop or shift the marks, which are keyed by column. The extent may be larger than what was
 * used but must not be smaller, since a plain reset() clears only up to it.
 */
#include "ScreenRow.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velk::term {

// Either half leads to the same result: with a wide character in columns 4 and 5, calling this for
// 4 or 5 blanks both. Columns outside the row are ignored.
void ScreenRow::splitWide(int column, const StyleIndex* blank)
{
    const int size = static_cast<int>(cells.size());
    if (column < 0 || column >= size)
        return;
    // Storing the bare style index as attributes also clears the shape and the marks flag.
    const auto clear = [blank](ScreenCell& cell) {
        cell = ScreenCell{0, blank ? *blank : cell.style()};
    };
    ScreenCell& cell = cells[static_cast<size_t>(column)];
    if (cell.shape() == ScreenCell::wideTail && column > 0) {
        clear(cells[static_cast<size_t>(column - 1)]);
        clear(cell);
        dropMarks(column - 1, column);
    } else if (cell.shape() == ScreenCell::wide) {
        clear(cell);
        if (column + 1 < size)
            clear(cells[static_cast<size_t>(column + 1)]);
        dropMarks(column, column + 1);
    }
}

void ScreenRow::splitTail(int column)
{
    if (column >= 0 && column < static_cast<int>(cells.size()) &&
        cells[static_cast<size_t>(column)].shape() == ScreenCell::wideTail)
        splitWide(column);
}

void ScreenRow::erase(int first, int last, StyleIndex style)
{
    const int size = static_cast<int>(cells.size());
    first = std::max(first, 0);
    last = std::min(last, size - 1);
    if (first > last)
        return;
    // Erasing half of a wide character erases all of it, with the erasing style (as xterm does).
    if (cells[static_cast<size_t>(first)].shape() == ScreenCell::wideTail && first > 0)
        --first;
    if (cells[static_cast<size_t>(last)].shape() == ScreenCell::wide && last + 1 < size)
        ++last;
    // With an extent of 10, erasing 4 to 20 clears only 4 to 9 and lowers the extent to 4; erasing
    // 4 to 6 leaves it at 10, as 7 to 9 may still be in use.
    if (style == 0) {
        // Cells past the extent are default blanks already.
        const int written = std::min(last + 1, extent);
        if (first < written)
            std::fill(cells.begin() + first, cells.begin() + written, ScreenCell{});
        if (last + 1 >= extent)
            extent = std::min(extent, first);
    } else {
        // Blanks in another style are not default cells, so the extent has to cover them.
        std::fill(cells.begin() + first, cells.begin() + last + 1, ScreenCell{0, style});
        touch(last + 1);
    }
    dropMarks(first, last);
}

// `used` must already reach past the highest style index in the row; nothing here grows it.
void ScreenRow::markStyles(std::vector<bool>& used) const
{
    for (const ScreenCell& cell : cells)
        used[cell.style()] = true;
}

void ScreenRow::renumberStyles(const std::vector<StyleIndex>& renumbered)
{
    for (ScreenCell& cell : cells)
        cell.setStyle(renumbered[cell.style()]);
}

// Removes the entries only. The cells' marks flag stays, so callers also overwrite or cut those
// cells.
void ScreenRow::dropMarks(int first, int last)
{
    if (marks.empty())
        return;
    std::erase_if(marks, [&](const auto& entry) { return entry.first >= first && entry.first <= last; });
}

// The pointer lasts only until `marks` next changes.
const std::u32string* ScreenRow::marksAt(int column) const
{
    for (const auto& entry : marks) {
        if (entry.first == column)
            return &entry.second;
    }
    return nullptr;
}

void ScreenRow::addMark(int column, char32_t mark)
{
    // Marks past what a cell keeps are dropped, so a stream of marks cannot grow a row.
    constexpr size_t maxMarks = Cell::maxCharacters - 1;
    // The column is not checked, so it must lie inside the row.
    ScreenCell& cell = cells[static_cast<size_t>(column)];
    for (auto& entry : marks) {
        if (entry.first == column) {
            if (entry.second.size() < maxMarks)
                entry.second.push_back(mark);
            return;
        }
    }
    cell.setMarks();
    marks.emplace_back(column, std::u32string(1, mark));
}

void ScreenRow::insertBlanks(int column, int count, StyleIndex style)
{
    const int size = static_cast<int>(cells.size());
    if (column < 0 || column >= size || count <= 0)
        return;
    count = std::min(count, size - column);
    // A wide character cut by the insertion, or pushed half past the edge, goes blank; one that
    // starts at the cursor moves whole.
    splitTail(column);
    // This cell is the first to fall off the end. If it is a tail, its first half would land alone
    // in the last column.
    splitTail(size - count);
    // In a row of 10, inserting 2 at column 3 moves cells 3 to 7 to 5 to 9. The ranges overlap, so
    // copying starts from the right.
    std::move_backward(cells.begin() + column, cells.end() - count, cells.end());
    std::fill(cells.begin() + column, cells.begin() + column + count, ScreenCell{0, style});
    touch(std::max(extent, column) + count);
    if (!marks.empty()) {
        // Marks pushed off the end go before the shift: in the same row, one on column 7 moves to
        // 9 and must survive, while those on 8 and 9 are lost.
        std::erase_if(marks, [&](const auto& entry) { return entry.first >= size - count && entry.first >= column; });
        for (auto& entry : marks) {
            if (entry.first >= column)
                entry.first += count;
        }
    }
}

void ScreenRow::deleteCells(int column, int count, StyleIndex style)
{
    const int size = static_cast<int>(cells.size());
    if (column < 0 || column >= size || count <= 0)
        return;
    count = std::min(count, size - column);
    // A wide character cut at either end of the deleted cells goes blank; one that starts at the
    // end moves whole.
    splitTail(column);
    if (column + count < size)
        splitTail(column + count);
    // In a row of 10, deleting 2 at column 3 moves cells 5 to 9 to 3 to 7 and blanks 8 and 9.
    std::move(cells.begin() + column + count, cells.end(), cells.begin() + column);
    std::fill(cells.end() - count, cells.end(), ScreenCell{0, style});
    // Default blanks need no touch: cells only moved left, so the old extent still covers them.
    if (style != 0)
        touch(size);
    if (!marks.empty()) {
        std::erase_if(marks, [&](const auto& entry) { return entry.first >= column && entry.first < column + count; });
        for (auto& entry : marks) {
            if (entry.first >= column + count)
                entry.first -= count;
        }
    }
}

// Changes neither the extent nor the marks. The caller has to touch() the written cells, or a
// later plain reset() would leave them behind, and drop old marks on those columns.
void ScreenRow::putAscii(int column, const char* text, int count, StyleIndex style)
{
    ScreenCell* cell = cells.data() + column;
    int i = 0;
#if defined(__SSE2__)
    // Printing is most of what a terminal does: eight characters become eight cells (code,
    // attributes, code, attributes...) in a few vector instructions.
    const __m128i attributes = _mm_set1_epi32(static_cast<int>(style));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= count; i += 8) {
        // Interleaving with zero widens the eight bytes to 16 bits, then to 32, the size of a
        // cell's code.
        const __m128i characters = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + i)), zero);
        const __m128i low = _mm_unpacklo_epi16(characters, zero);
        const __m128i high = _mm_unpackhi_epi16(characters, zero);
        auto* out = reinterpret_cast<__m128i*>(cell + i);
        // Each store writes two cells, which relies on ScreenCell being its code followed by its
        // attributes.
        _mm_storeu_si128(out, _mm_unpacklo_epi32(low, attributes));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi32(low, attributes));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi32(high, attributes));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi32(high, attributes));
    }
#endif
    // Finishes what the groups of eight left, such as the last 3 of 19, or does it all without
    // SSE2.
    for (; i < count; ++i)
        cell[i] = ScreenCell{static_cast<unsigned char>(text[i]), style};
}

void ScreenRow::appendText(int column, std::u32string& text) const
{
    const ScreenCell& cell = cells[static_cast<size_t>(column)];
    if (cell.shape() == ScreenCell::wideTail)
        return;
    text.push_back(cell.code == 0 ? U' ' : cell.code);
    // The flag spares cells without marks the search through the row's list.
    if (cell.marks()) {
        if (const std::u32string* extra = marksAt(column))
            text += *extra;
    }
}

} // namespace velk::term
