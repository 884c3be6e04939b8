/*
 * Draws a terminal row in layers: background fills and selection, a block caret, glyphs with their
 * decorations, then any other caret and the link underline. Columns are turned into pixels by
 * multiplying with one cell width taken from the regular font, so setFont decides the geometry for
 * everything drawn later. Each cell's style is resolved against the active palette, which is
 * derived from the configured one and the reverse video flag. Glyphs are gathered in a batch that
 * is flushed when the font or colour changes and once more after the last cell.
 */
#include "TerminalPainter.h"

#include "EmojiSequence.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace velk::term {

namespace {

constexpr int defaultPointSize = 13;

// Must agree with what resolve makes of the background. Under reverse the fill comes from the
// foreground, where bold can pick the bright colour, so bold counts there and is ignored
// otherwise.
bool sameBackground(const CellStyle& a, const CellStyle& b)
{
    if (a.reverse != b.reverse)
        return false;
    return a.reverse ? a.foreground == b.foreground && a.bold == b.bold : a.background == b.background;
}

GlyphCache::Style glyphStyle(const CellStyle& style)
{
    if (style.bold)
        return style.italic ? GlyphCache::boldItalic : GlyphCache::bold;
    return style.italic ? GlyphCache::italic : GlyphCache::regular;
}

// Glyphs of one font and colour, drawn in one call.
struct GlyphBatch {
    int font = -1;
    QColor color;
    QList<quint32> indexes;
    QList<QPointF> positions;

    void draw(QPainter& painter, const GlyphCache& cache)
    {
        // The first glyph of a row also triggers a draw, since no real font matches -1; the batch
        // is still empty then.
        if (indexes.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(cache.font(font));
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        painter.setPen(color);
        // Positions already hold the painter's coordinates, so the run is drawn from the origin.
        painter.drawGlyphRun(QPointF(0, 0), run);
        indexes.clear();
        positions.clear();
    }
};

} // namespace

TerminalPainter::TerminalPainter()
    : m_configured(TerminalPalette::dark())
    , m_palette(m_configured)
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
    // The width may be fractional, but height and ascent are rounded up so that rows start on
    // whole pixels. All four faces share the regular font's width, since a bold cell must take the
    // same room as a plain one.
    const QFontMetricsF metrics(m_regular);
    m_cellWidth = metrics.horizontalAdvance(QLatin1Char('M'));
    m_cellHeight = static_cast<int>(std::ceil(metrics.height()));
    m_ascent = static_cast<int>(std::ceil(metrics.ascent()));
    m_glyphs.setFonts({m_regular, m_bold, m_italic, m_boldItalic}, m_cellWidth);
}

void TerminalPainter::setPalette(const TerminalPalette& palette)
{
    // The configured palette is kept unreversed and the painted one is always derived from it.
    // Reversing a palette twice would not restore it: with a transparent background, the first
    // reversal replaces that colour by the caret's text colour.
    m_configured = palette;
    m_palette = m_reversed ? palette.reversed() : palette;
}

void TerminalPainter::setReverseVideo(bool reversed)
{
    if (reversed == m_reversed)
        return;
    m_reversed = reversed;
    setPalette(m_configured);
}

TerminalPainter::Resolved TerminalPainter::resolve(const CellStyle& style, bool selected) const
{
    Resolved result{m_palette.resolve(style.foreground, true, style.bold),
                    m_palette.resolve(style.background, false, false), selected};
    // Swapping can turn a transparent background into the text colour, which would make the text
    // invisible, so an opaque palette colour is preferred there.
    if (style.reverse) {
        std::swap(result.foreground, result.background);
        if (result.foreground.alpha() == 0)
            result.foreground = m_palette.background.alpha() == 0 ? m_palette.cursorText : m_palette.background;
        if (result.background.alpha() == 0)
            result.background = m_palette.foreground;
    }
    // Faint text shows whatever lies beneath through it, which also works over a translucent background.
    if (style.dim)
        result.foreground.setAlphaF(result.foreground.alphaF() / 2);
    // Dimming comes after the swap, so it fades the text as seen and leaves the fill alone.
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
        // A run ends where the fill or the selection changes. Ten cells of one background with [3,
        // 6) selected become three runs: 0 to 3, 3 to 6 and 6 to 10.
        while (end < count) {
            const bool nextSelected = end >= marks.selectionStart && end < marks.selectionEnd;
            if (nextSelected != selected ||
                !sameBackground(cells[static_cast<size_t>(end)].style, cells[static_cast<size_t>(column)].style))
                break;
            ++end;
        }
        const QRectF area(column * m_cellWidth, top, (end - column) * m_cellWidth, m_cellHeight);
        // A transparent background is not filled, and the selection goes on top of the fill so
        // that a translucent selection colour blends with it.
        if (colors.background.alpha() != 0)
            painter.fillRect(area, colors.background);
        if (selected)
            painter.fillRect(area, m_palette.selection);
        column = end;
    }

    QRectF caretCell;
    const bool hasCaret = marks.cursorColumn >= 0 && marks.cursorColumn < count;
    if (hasCaret)
        caretCell = QRectF(marks.cursorColumn * m_cellWidth, top, caretCells(cells, marks.cursorColumn) * m_cellWidth,
                           m_cellHeight);
    // A block caret lies under its cell's glyph, which takes the caret's text colour.
    const bool blockCaret = hasCaret && marks.caret == Caret::block;
    if (blockCaret)
        painter.fillRect(caretCell, m_palette.cursor);

    GlyphBatch batch;
    const CellStyle* lastStyle = nullptr;
    QColor styleColor;
    int drawnUntil = 0; // the cells of an emoji sequence drawn with its first one
    for (int column = 0; column < count; ++column) {
        const Cell& cell = cells[static_cast<size_t>(column)];
        // Skips the second half of a wide character and hidden text; their backgrounds are already
        // painted.
        if (cell.width == 0 || cell.style.hidden)
            continue;
        // Neighbouring cells often share a style, so the colour is resolved again only when it
        // changes. The pointer stays valid because the cells are not modified here.
        if (!lastStyle || !(cell.style == *lastStyle)) {
            lastStyle = &cell.style;
            styleColor = resolve(cell.style, false).foreground;
        }
        const QColor color = blockCaret && column == marks.cursorColumn ? m_palette.cursorText : styleColor;
        const qreal x = column * m_cellWidth;
        for (const GlyphCache::Glyph& glyph : glyphsAt(cells, column, drawnUntil)) {
            if (glyph.font != batch.font || color != batch.color) {
                // The collected glyphs must be drawn before the batch takes the new font and
                // colour, or they would be painted with those.
                batch.draw(painter, m_glyphs);
                batch.font = glyph.font;
                batch.color = color;
            }
            batch.indexes.append(glyph.index);
            batch.positions.append(QPointF(x + glyph.offset.x(), baseline + glyph.offset.y()));
        }
        if (cell.style.underline != 0 || cell.style.strike || cell.style.overline)
            paintDecorations(painter, QRectF(x, top, cell.width * m_cellWidth, m_cellHeight), cell.style, color);
    }
    batch.draw(painter, m_glyphs);
    // These shapes are drawn over the glyphs, so the text cannot cover them.
    if (hasCaret && !blockCaret)
        paintCaret(painter, caretCell, marks.caret, cells[static_cast<size_t>(marks.cursorColumn)].style);

    if (marks.linkEnd > marks.linkStart) {
        const int y = top + m_ascent + 2;
        const QRectF underline(marks.linkStart * m_cellWidth, y, (marks.linkEnd - marks.linkStart) * m_cellWidth, 1);
        painter.fillRect(underline, m_palette.foreground);
    }
}

int TerminalPainter::caretCells(const std::vector<Cell>& cells, int column) const
{
    // A column outside the row still gets a caret one cell wide.
    if (column < 0 || column >= static_cast<int>(cells.size()))
        return 1;
    return emojiSequenceEnd(cells, column) - column;
}

const QList<GlyphCache::Glyph>& TerminalPainter::glyphsAt(const std::vector<Cell>& cells, int column,
                                                          int& drawnUntil) const
{
    static const QList<GlyphCache::Glyph> none;
    // Only the glyphs are left out for the rest of a sequence; the caller still draws underlines
    // and other lines for those cells.
    if (column < drawnUntil)
        return none;
    const Cell& cell = cells[static_cast<size_t>(column)];
    // Relies on columns being visited from left to right within a row, with drawnUntil starting at
    // 0.
    if (const int end = emojiSequenceEnd(cells, column); end > column + cell.width) {
        drawnUntil = end;
        return m_glyphs.sequenceGlyphs(cells, column, end);
    }
    return m_glyphs.glyphs(cell, glyphStyle(cell.style));
}

void TerminalPainter::paintDecorations(QPainter& painter, const QRectF& cell, const CellStyle& style,
                                       const QColor& color) const
{
    if (style.underline != 0) {
        QColor lineColor = color;
        if (!style.underlineColor.isDefault()) {
            lineColor = m_palette.resolve(style.underlineColor, true, false);
            // Takes over the text's opacity, so a coloured underline fades along with faint text.
            lineColor.setAlphaF(color.alphaF());
        }
        paintUnderline(painter, cell, style.underline, lineColor);
    }
    if (style.strike)
        painter.fillRect(QRectF(cell.left(), cell.top() + m_cellHeight / 2.0, cell.width(), 1), color);
    if (style.overline)
        painter.fillRect(QRectF(cell.left(), cell.top(), cell.width(), 1), color);
}

void TerminalPainter::paintUnderline(QPainter& painter, const QRectF& cell, int kind, const QColor& color) const
{
    // Kept inside the cell, with room below for the second line of a double underline.
    const qreal y = std::min(cell.top() + m_ascent + 2, cell.bottom() - 3);
    // Patterns are laid out on whole pixels of the row, not of the cell, so neighbouring cells continue them.
    const int first = static_cast<int>(std::floor(cell.left()));
    const int end = static_cast<int>(std::ceil(cell.right()));
    switch (kind) {
    case 2:
        painter.fillRect(QRectF(cell.left(), y, cell.width(), 1), color);
        // With an ascent of 12 and a height of 16, y is the smaller of 14 and 13 below the top, so
        // this line fills the last pixel row, 15 to 16.
        painter.fillRect(QRectF(cell.left(), y + 2, cell.width(), 1), color);
        break;
    case 3: {
        // A zigzag of period 4 px between y - 1 and y + 1, clipped to the cell.
        QPolygonF wave;
        // Starts at a multiple of 4 so the phase depends on x alone. A cell from 10 begins at 8
        // with a high point, then 10 is low and 12 high; the points past the right edge carry the
        // line up to it.
        for (int x = first - first % 4; x <= end + 2; x += 2)
            wave << QPointF(x, (x / 2) % 2 == 0 ? y - 1 : y + 1);
        // Clip, pen and antialiasing must not leak into the cells drawn after this one.
        painter.save();
        painter.setClipRect(cell);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(color, 1));
        painter.drawPolyline(wave);
        painter.restore();
        break;
    }
    case 4:
    case 5:
        for (int x = first; x < end; ++x) {
            // Kind 4 inks every other pixel, kind 5 four pixels out of six.
            const bool inked = kind == 4 ? x % 2 == 0 : x % 6 < 4;
            // With fractional cell widths two cells can share a pixel. At a width of 8.4, the
            // first cell paints 8 to 8.4 and the second 8.4 to 9, so neither paints outside
            // itself.
            if (inked)
                painter.fillRect(QRectF(x, y, 1, 1).intersected(cell), color);
        }
        break;
    default:
        painter.fillRect(QRectF(cell.left(), y, cell.width(), 1), color);
        break;
    }
}

void TerminalPainter::paintCaret(QPainter& painter, const QRectF& cell, Caret caret, const CellStyle& style) const
{
    constexpr qreal thickness = 2;
    switch (caret) {
    case Caret::underline:
        painter.fillRect(QRectF(cell.left(), cell.bottom() - thickness, cell.width(), thickness), m_palette.cursor);
        break;
    case Caret::bar:
        painter.fillRect(QRectF(cell.left(), cell.top(), thickness, cell.height()), m_palette.cursor);
        break;
    case Caret::outline: {
        // The outline is judged against what the cell really shows. On a reversed cell with
        // default colours the background equals the caret's colour in the built-in palettes, and
        // the outline switches to the caret's text colour.
        QColor background = resolve(style, false).background;
        if (background.alpha() == 0)
            background = m_palette.background;
        const QColor outline = m_palette.outlineCaretColor(background);
        painter.fillRect(QRectF(cell.left(), cell.top(), cell.width(), 1), outline);
        painter.fillRect(QRectF(cell.left(), cell.bottom() - 1, cell.width(), 1), outline);
        painter.fillRect(QRectF(cell.left(), cell.top(), 1, cell.height()), outline);
        painter.fillRect(QRectF(cell.right() - 1, cell.top(), 1, cell.height()), outline);
        break;
    }
    // Already filled by paintRow, beneath the glyph.
    case Caret::block:
        break;
    }
}

} // namespace velk::term
