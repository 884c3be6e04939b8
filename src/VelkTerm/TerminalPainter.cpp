#include "TerminalPainter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace velk::term {

namespace {

constexpr int defaultPointSize = 13;

bool sameBackground(const CellStyle& a, const CellStyle& b)
{
    if (a.reverse != b.reverse)
        return false;
    return a.reverse ? a.foreground == b.foreground && a.bold == b.bold : a.background == b.background;
}

bool isPlainAscii(const Cell& cell)
{
    return cell.width == 1 && cell.characters[0] >= 0x21 && cell.characters[0] < 0x7f && cell.characters[1] == 0;
}

} // namespace

TerminalPainter::TerminalPainter()
    : m_palette(TerminalPalette::dark())
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(defaultPointSize);
    setFont(font);
}

void TerminalPainter::setFont(const QFont& font)
{
    m_regular = font;
    m_regular.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    m_regular.setKerning(false);
    m_bold = m_regular;
    m_bold.setBold(true);
    m_italic = m_regular;
    m_italic.setItalic(true);
    m_boldItalic = m_bold;
    m_boldItalic.setItalic(true);
    const QFontMetricsF metrics(m_regular);
    m_cellWidth = metrics.horizontalAdvance(QLatin1Char('M'));
    m_cellHeight = static_cast<int>(std::ceil(metrics.height()));
    m_ascent = static_cast<int>(std::ceil(metrics.ascent()));
}

const QFont& TerminalPainter::fontFor(const CellStyle& style) const
{
    if (style.bold)
        return style.italic ? m_boldItalic : m_bold;
    return style.italic ? m_italic : m_regular;
}

TerminalPainter::Resolved TerminalPainter::resolve(const CellStyle& style, bool selected) const
{
    Resolved result{m_palette.resolve(style.foreground, true, style.bold),
                    m_palette.resolve(style.background, false, false), selected};
    if (style.reverse) {
        std::swap(result.foreground, result.background);
        if (result.foreground.alpha() == 0)
            result.foreground = m_palette.background.alpha() == 0 ? m_palette.cursorText : m_palette.background;
        if (result.background.alpha() == 0)
            result.background = m_palette.foreground;
    }
    return result;
}

void TerminalPainter::paintRow(QPainter& painter, int row, const std::vector<Cell>& cells, const RowMarks& marks) const
{
    const int top = row * m_cellHeight;
    const qreal baseline = top + m_ascent;
    const int count = static_cast<int>(cells.size());

    // Backgrounds first, in runs, so a wide glyph drawn later is never cut by its neighbour's fill.
    for (int column = 0; column < count;) {
        const bool selected = column >= marks.selectionStart && column < marks.selectionEnd;
        const Resolved colors = resolve(cells[static_cast<size_t>(column)].style, selected);
        int end = column + 1;
        while (end < count) {
            const bool nextSelected = end >= marks.selectionStart && end < marks.selectionEnd;
            if (nextSelected != selected ||
                !sameBackground(cells[static_cast<size_t>(end)].style, cells[static_cast<size_t>(column)].style))
                break;
            ++end;
        }
        const QRectF area(column * m_cellWidth, top, (end - column) * m_cellWidth, m_cellHeight);
        if (colors.background.alpha() != 0)
            painter.fillRect(area, colors.background);
        if (selected)
            painter.fillRect(area, m_palette.selection);
        column = end;
    }

    QString run;
    for (int column = 0; column < count;) {
        const Cell& cell = cells[static_cast<size_t>(column)];
        const bool isCursor = column == marks.cursorColumn;
        if (isCursor) {
            const QRectF area(column * m_cellWidth, top, std::max<int>(cell.width, 1) * m_cellWidth, m_cellHeight);
            painter.fillRect(area, m_palette.cursor);
            if (!cell.isBlank()) {
                QString text;
                cell.appendTo(text);
                paintText(painter, area.left(), baseline, text, cell.style, m_palette.cursorText);
            }
            paintDecorations(painter, area, cell.style, m_palette.cursorText);
            column += std::max<int>(cell.width, 1);
            continue;
        }
        if (cell.width == 0 || (cell.isBlank() && cell.style.underline == 0 && !cell.style.strike)) {
            ++column;
            continue;
        }
        const QColor color = resolve(cell.style, false).foreground;
        if (!isPlainAscii(cell)) {
            QString text;
            cell.appendTo(text);
            const QRectF area(column * m_cellWidth, top, cell.width * m_cellWidth, m_cellHeight);
            paintText(painter, area.left(), baseline, text, cell.style, color);
            paintDecorations(painter, area, cell.style, color);
            column += cell.width;
            continue;
        }
        run.clear();
        int end = column;
        while (end < count && end != marks.cursorColumn && isPlainAscii(cells[static_cast<size_t>(end)]) &&
               cells[static_cast<size_t>(end)].style == cell.style) {
            run += QChar(static_cast<char16_t>(cells[static_cast<size_t>(end)].characters[0]));
            ++end;
        }
        paintText(painter, column * m_cellWidth, baseline, run, cell.style, color);
        paintDecorations(painter, QRectF(column * m_cellWidth, top, (end - column) * m_cellWidth, m_cellHeight),
                         cell.style, color);
        column = end;
    }

    if (marks.linkEnd > marks.linkStart) {
        const int y = top + m_ascent + 2;
        const QRectF underline(marks.linkStart * m_cellWidth, y, (marks.linkEnd - marks.linkStart) * m_cellWidth, 1);
        painter.fillRect(underline, m_palette.foreground);
    }
}

void TerminalPainter::paintText(QPainter& painter, qreal x, qreal baseline, const QString& text,
                                const CellStyle& style, const QColor& color) const
{
    painter.setFont(fontFor(style));
    painter.setPen(color);
    painter.drawText(QPointF(x, baseline), text);
}

void TerminalPainter::paintDecorations(QPainter& painter, const QRectF& cell, const CellStyle& style,
                                       const QColor& color) const
{
    if (style.underline != 0) {
        const qreal y = cell.top() + m_ascent + 2;
        painter.fillRect(QRectF(cell.left(), y, cell.width(), 1), color);
        if (style.underline == 2)
            painter.fillRect(QRectF(cell.left(), y + 2, cell.width(), 1), color);
    }
    if (style.strike)
        painter.fillRect(QRectF(cell.left(), cell.top() + m_cellHeight / 2.0, cell.width(), 1), color);
}

} // namespace velk::term
