#pragma once

#include "Cell.h"

#include <QString>

#include <span>
#include <vector>

namespace velk::term {

// One line that scrolled off the top of the screen, stored compactly: its text, where each cell
// starts in it (only when some cell is not exactly one UTF-16 unit wide 1), and runs of equal style.
// Trailing blank cells with the default background are not stored.
class ScrollbackLine {
public:
    static ScrollbackLine fromCells(std::span<const Cell> cells);

    // Fills `out` with exactly `columns` cells, blank ones past the stored end.
    void toCells(int columns, std::vector<Cell>& out) const;

    int storedColumns() const { return m_columns; }
    const QString& text() const { return m_text; }

private:
    struct StyleRun {
        quint16 firstColumn = 0;
        CellStyle style;
    };

    QString m_text;
    std::vector<quint16> m_cellOffsets;
    std::vector<StyleRun> m_runs;
    quint16 m_columns = 0;
};

} // namespace velk::term
