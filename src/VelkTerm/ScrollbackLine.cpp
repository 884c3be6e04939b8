#include "ScrollbackLine.h"

namespace velk::term {

namespace {

bool isTrailingBlank(const Cell& cell)
{
    return cell.width == 1 && cell.isBlank() && cell.style.background.isDefault() &&
           !cell.style.reverse && cell.style.underline == 0 && !cell.style.strike;
}

bool isSimple(const Cell& cell)
{
    return cell.width == 1 && cell.characters[1] == 0 && !QChar::requiresSurrogates(cell.characters[0]);
}

} // namespace

ScrollbackLine ScrollbackLine::fromCells(std::span<const Cell> cells)
{
    size_t end = cells.size();
    while (end > 0 && isTrailingBlank(cells[end - 1]))
        --end;

    ScrollbackLine line;
    line.m_columns = static_cast<quint16>(end);
    line.m_text.reserve(static_cast<qsizetype>(end));
    bool simple = true;
    for (size_t column = 0; column < end; ++column) {
        const Cell& cell = cells[column];
        if (simple && !isSimple(cell)) {
            simple = false;
            line.m_cellOffsets.reserve(end);
            for (size_t earlier = 0; earlier < column; ++earlier)
                line.m_cellOffsets.push_back(static_cast<quint16>(earlier));
        }
        if (!simple)
            line.m_cellOffsets.push_back(static_cast<quint16>(line.m_text.size()));
        cell.appendTo(line.m_text);
        if (line.m_runs.empty() || !(line.m_runs.back().style == cell.style))
            line.m_runs.push_back({static_cast<quint16>(column), cell.style});
    }
    return line;
}

void ScrollbackLine::toCells(int columns, std::vector<Cell>& out) const
{
    out.assign(static_cast<size_t>(columns), Cell{});
    const int stored = std::min<int>(m_columns, columns);
    size_t run = 0;
    for (int column = 0; column < stored; ++column) {
        while (run + 1 < m_runs.size() && m_runs[run + 1].firstColumn <= column)
            ++run;
        Cell& cell = out[static_cast<size_t>(column)];
        cell.style = m_runs[run].style;
        const qsizetype begin = m_cellOffsets.empty() ? column : m_cellOffsets[column];
        const qsizetype end = m_cellOffsets.empty() ? column + 1
                              : column + 1 < m_columns ? m_cellOffsets[column + 1]
                                                       : m_text.size();
        if (begin == end) {
            cell.width = 0;
            if (column > 0)
                out[static_cast<size_t>(column - 1)].width = 2;
            continue;
        }
        int count = 0;
        for (qsizetype i = begin; i < end && count < Cell::maxCharacters; ++count) {
            char32_t c = m_text.at(i).unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < end) {
                c = QChar::surrogateToUcs4(m_text.at(i), m_text.at(i + 1));
                i += 2;
            } else {
                ++i;
            }
            cell.characters[static_cast<size_t>(count)] = c;
        }
    }
}

} // namespace velk::term
