#pragma once

#include "Cell.h"
#include "ScreenRow.h"
#include "StyleTable.h"

#include <QString>

#include <algorithm>
#include <string_view>
#include <vector>

namespace velk::term {

// One line that scrolled off the top of the screen, in one piece of its scroll-back's storage:
// where each cell starts in the text (only when some cell is not one ASCII byte), the text as
// UTF-8, and its runs of equal style, each holding only the parts of the style that are not the
// default (most runs are a colour or two). Trailing blank cells with the default background are
// not stored. The line does not own its bytes: ScrollbackBuffer does.
class ScrollbackLine {
public:
    // Encodes a screen row whose styles are in `styles` (a wrapped row keeps its trailing blanks,
    // since they are part of the text) into bytes that `allocate(size)` hands out and that must
    // outlive the line.
    template<typename Allocate>
    void assign(const ScreenRow& row, const StyleTable& styles, Allocate&& allocate)
    {
        const Encoded parts = encode(row, styles);
        const size_t size = parts.offsets.size() + parts.text.size() + parts.runs.size();
        m_data = size == 0 ? nullptr : allocate(size);
        char* out = m_data;
        // An empty part may have no address, which memcpy must never see, even for no bytes.
        if (!parts.offsets.empty())
            out = std::copy(parts.offsets.begin(), parts.offsets.end(), out);
        if (!parts.text.empty())
            out = std::copy(parts.text.begin(), parts.text.end(), out);
        if (!parts.runs.empty())
            std::copy(parts.runs.begin(), parts.runs.end(), out);
    }
    // The stored cells (storedColumns() of them) back as a row, their styles put in `styles`.
    void toRow(ScreenRow& row, StyleTable& styles) const;
    // Fills `out` with exactly `columns` cells, blank ones past the stored end.
    void toCells(int columns, std::vector<Cell>& out) const;

    int storedColumns() const { return m_columns; }
    bool hasStorage() const { return m_data != nullptr; }
    QString text() const;
    // True when the line went on in the next one because it wrapped at the right margin.
    bool isWrapped() const { return m_wrapped; }

private:
    struct Encoded {
        std::string_view offsets;
        std::string_view text;
        std::string_view runs;
    };
    // Sets the line's fields for the row and returns its bytes, built in scratch space.
    Encoded encode(const ScreenRow& row, const StyleTable& styles);
    const quint16* offsets() const;
    const char* utf8() const;
    const char* encodedRuns() const { return utf8() + m_textBytes; }
    // The UTF-8 bytes of a cell: empty for the second half of a wide character.
    std::pair<qsizetype, qsizetype> cellBytes(int column) const;
    template<typename Visit>
    void forEachCell(Visit&& visit) const;

    char* m_data = nullptr;
    quint16 m_runCount = 0;
    quint16 m_textBytes = 0;
    quint16 m_columns : 13 = 0; // up to 8191, well past the widest screen
    bool m_hasOffsets : 1 = false;
    bool m_wrapped : 1 = false;
    bool m_wrappedBeforeWide : 1 = false;
};
// Ten thousand of these sit in every terminal's scroll-back.
static_assert(sizeof(ScrollbackLine) == 16);

} // namespace velk::term
