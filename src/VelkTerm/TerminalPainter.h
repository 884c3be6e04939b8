#pragma once

#include "Cell.h"
#include "GlyphCache.h"
#include "TerminalPalette.h"

#include <QFont>
#include <QRectF>

#include <vector>

class QPainter;

namespace velk::term {

// Paints rows of cells on a fixed grid: backgrounds in runs of equal colour, then the glyphs of a
// row in one run per font and colour, each glyph placed at its own cell, so blanks cost nothing and
// fallback fonts cannot push the grid apart.
class TerminalPainter {
public:
    // How the caret looks: the program's shape while the terminal has the focus, an outline without it.
    enum class Caret { block, underline, bar, outline };

    struct RowMarks {
        int selectionStart = 0; // cells in [selectionStart, selectionEnd) are selected
        int selectionEnd = 0;
        int cursorColumn = -1;  // -1: no caret on this row
        Caret caret = Caret::block;
        int linkStart = 0;      // cells in [linkStart, linkEnd) are a highlighted link
        int linkEnd = 0;
    };

    TerminalPainter();

    void setFont(const QFont& font);
    const QFont& font() const { return m_regular; }
    void setPalette(const TerminalPalette& palette);
    // The screen-wide reverse video a program can turn on: default text and background trade places.
    void setReverseVideo(bool reversed);
    // The colours painted with, reverse video applied.
    const TerminalPalette& palette() const { return m_palette; }

    qreal cellWidth() const { return m_cellWidth; }
    int cellHeight() const { return m_cellHeight; }

    void paintRow(QPainter& painter, int row, const std::vector<Cell>& cells, const RowMarks& marks) const;
    // How many cells a caret at `column` covers: a wide character's two, and all of an emoji
    // sequence's when it starts there (its glyph lies across them).
    int caretCells(const std::vector<Cell>& cells, int column) const;

private:
    struct Resolved {
        QColor foreground;
        QColor background;
        bool selected = false;
    };

    Resolved resolve(const CellStyle& style, bool selected) const;
    // The glyphs drawn at a cell: an emoji sequence's all at its first cell (whose end goes into
    // `drawnUntil`), and none at the others.
    const QList<GlyphCache::Glyph>& glyphsAt(const std::vector<Cell>& cells, int column, int& drawnUntil) const;
    void paintDecorations(QPainter& painter, const QRectF& cell, const CellStyle& style, const QColor& color) const;
    void paintUnderline(QPainter& painter, const QRectF& cell, int kind, const QColor& color) const;
    // `style` is the style of the cell under the caret.
    void paintCaret(QPainter& painter, const QRectF& cell, Caret caret, const CellStyle& style) const;

    TerminalPalette m_configured;
    bool m_reversed = false;
    TerminalPalette m_palette;
    QFont m_regular;
    QFont m_bold;
    QFont m_italic;
    QFont m_boldItalic;
    qreal m_cellWidth = 8;
    int m_cellHeight = 16;
    int m_ascent = 12;
    // Filled while painting; what the painter draws does not depend on it.
    mutable GlyphCache m_glyphs;
};

} // namespace velk::term
