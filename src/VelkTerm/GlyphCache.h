#pragma once

#include "Cell.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>

#include <array>
#include <optional>
#include <vector>

namespace velk::term {

// The glyphs of each character cluster in each font style, found once through the font fallback
// of the system (fontconfig) and then drawn from raw fonts at fixed cell positions, so a frame
// shapes no text and a glyph from a fallback font never moves the cells after it. A glyph wider
// than its cells is scaled down to fit them; emoji come from the system's emoji font, in colour
// where it has them. GUI thread; owned by TerminalPainter.
class GlyphCache {
public:
    enum Style { regular, bold, italic, boldItalic, styleCount };

    struct Glyph {
        int font = 0;        // index into fonts()
        quint32 index = 0;   // glyph index in that font
        QPointF offset;      // from the cell's left edge on the baseline
    };

    // The four style fonts; clears what was cached.
    void setFonts(const std::array<QFont, styleCount>& fonts, qreal cellWidth);

    // The glyphs that draw `cell`; none for a blank or the second half of a wide character.
    const QList<Glyph>& glyphs(const Cell& cell, Style style);
    // The glyphs that draw the emoji sequence in cells [first, end) of a row, across all of them.
    const QList<Glyph>& sequenceGlyphs(const std::vector<Cell>& cells, int first, int end);
    const QRawFont& font(int index) const { return m_rawFonts[static_cast<size_t>(index)]; }

private:
    QList<Glyph> shape(const QString& cluster, const QFont& shapingFont, int cells);
    // The glyphs cached under `key`, shaped from `text` on a miss.
    const QList<Glyph>& cached(const QString& key, const QString& text, const QFont& shapingFont, int cells);
    // What draws a character no installed font has: the missing-glyph shape of the regular font,
    // centred in the cells.
    QList<Glyph> missingGlyph(int cells);
    int fontIndex(const QRawFont& font);

    std::array<QFont, styleCount> m_fonts;
    QFont m_emoji;
    qreal m_cellWidth = 8;
    std::vector<QRawFont> m_rawFonts;
    QRawFont m_missing;
    quint32 m_missingIndex = 0;
    // Printable ASCII in each style, filled on first use; everything else by its text.
    std::array<std::array<std::optional<QList<Glyph>>, 128>, styleCount> m_ascii;
    QHash<QString, QList<Glyph>> m_clusters;
    QList<Glyph> m_none;
};

} // namespace velk::term
