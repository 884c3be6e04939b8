#pragma once

#include "Cell.h"
#include "ScreenRow.h"

#include <QString>

#include <cstdlib>
#include <memory>
#include <vector>

namespace velk::term {

// One line that scrolled off the top of the screen, in a single allocation: where each cell starts
// in the text (only when some cell is not one ASCII byte), the text as UTF-8, and its runs of equal
// style, each holding only the parts of the style that are not the default (most runs are a
// colour or two). Trailing blank cells with the default background are not stored.
class ScrollbackLine {
public:
    // A screen row; a wrapped one keeps its trailing blanks, since they are part of the text.
    static ScrollbackLine fromRow(const ScreenRow& row);
    // The same into this line, reusing its storage when it is about the right size: a full
    // scroll-back then recycles its oldest line instead of freeing one and allocating another.
    void assign(const ScreenRow& row);
    // The stored cells (storedColumns() of them) back as a row.
    void toRow(ScreenRow& row) const;
    // Fills `out` with exactly `columns` cells, blank ones past the stored end.
    void toCells(int columns, std::vector<Cell>& out) const;

    int storedColumns() const { return m_columns; }
    QString text() const;
    // True when the line went on in the next one because it wrapped at the right margin.
    bool isWrapped() const { return m_wrapped; }

private:
    struct StyleRun {
        quint16 firstColumn = 0;
        PackedStyle style;
    };

    const quint16* offsets() const;
    const char* utf8() const;
    const char* encodedRuns() const { return utf8() + m_textBytes; }
    // The UTF-8 bytes of a cell: empty for the second half of a wide character.
    std::pair<qsizetype, qsizetype> cellBytes(int column) const;
    template<typename Visit>
    void forEachCell(Visit&& visit) const;

    struct Free {
        void operator()(char* data) const { std::free(data); }
    };

    std::unique_ptr<char, Free> m_data;
    quint16 m_columns = 0;
    quint16 m_runCount = 0;
    quint16 m_textBytes = 0;
    bool m_hasOffsets = false;
    bool m_wrapped = false;
};

} // namespace velk::term
