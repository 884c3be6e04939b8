#include "GlyphCache.h"

#include <QGlyphRun>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace velk::term {

namespace {

// Distinct clusters seen in one session stay far below this; past it the cache starts over
// rather than grow with whatever a program prints.
constexpr qsizetype clusterLimit = 20000;

// Whether the cell shows an emoji in its colour form: a wide pictograph (the wide characters among
// the BMP symbols and in the emoji blocks of plane 1 are exactly those shown as emoji by default;
// the wide characters of planes 2 and 3 are CJK ideographs) or any cluster asking for it with
// variation selector 16.
bool isEmoji(const Cell& cell)
{
    const char32_t first = cell.characters[0];
    if (cell.width == 2 && ((first >= 0x1F000 && first <= 0x1FAFF) || (first >= 0x2300 && first < 0x2C00)))
        return true;
    return std::find(cell.characters.begin(), cell.characters.end(), U'\uFE0F') != cell.characters.end();
}

// When no installed font has a character, Qt falls back on an engine without a face, which draws
// boxes of its own size and must not be asked its name (that crashes) nor be scaled.
bool hasFace(const QRawFont& font)
{
    return font.isValid() && font.pixelSize() > 0;
}

} // namespace

void GlyphCache::setFonts(const std::array<QFont, styleCount>& fonts, qreal cellWidth)
{
    m_fonts = fonts;
    // fontconfig's generic family for emoji, which puts colour fonts first.
    m_emoji = fonts[regular];
    m_emoji.setFamilies({QStringLiteral("emoji")});
    m_cellWidth = cellWidth;
    m_rawFonts.clear();
    m_missing = QRawFont::fromFont(fonts[regular]);
    m_missingIndex = 0;
    if (hasFace(m_missing) && m_missing.boundingRect(0).isEmpty()) {
        // A font whose missing-glyph shape is blank: the replacement character shows instead.
        const QList<quint32> replacement = m_missing.glyphIndexesForString(QString(QChar(0xFFFD)));
        m_missingIndex = replacement.value(0);
    }
    for (auto& table : m_ascii)
        table.fill(std::nullopt);
    m_clusters.clear();
}

const QList<GlyphCache::Glyph>& GlyphCache::glyphs(const Cell& cell, Style style)
{
    if (cell.width == 0 || cell.isBlank())
        return m_none;
    const char32_t first = cell.characters[0];
    if (first < 0x80 && cell.characters[1] == 0 && cell.width == 1) {
        std::optional<QList<Glyph>>& entry = m_ascii[style][first];
        if (!entry)
            entry = shape(QString(QChar(static_cast<char16_t>(first))), m_fonts[style], 1);
        return *entry;
    }
    QString text;
    cell.appendTo(text);
    const QString key = text + QChar(u'0' + style * 4 + cell.width);
    return cached(key, text, isEmoji(cell) ? m_emoji : m_fonts[style], cell.width);
}

const QList<GlyphCache::Glyph>& GlyphCache::sequenceGlyphs(const std::vector<Cell>& cells, int first, int end)
{
    QString text;
    for (int column = first; column < end; ++column)
        cells[static_cast<size_t>(column)].appendTo(text);
    // '#' and the count of cells keep it apart from the key of a single cell.
    const QString key = text + u'#' + QString::number(end - first);
    return cached(key, text, m_emoji, end - first);
}

const QList<GlyphCache::Glyph>& GlyphCache::cached(const QString& key, const QString& text, const QFont& shapingFont,
                                                   int cells)
{
    if (const auto found = m_clusters.constFind(key); found != m_clusters.constEnd())
        return *found;
    if (m_clusters.size() >= clusterLimit)
        m_clusters.clear();
    return *m_clusters.insert(key, shape(text, shapingFont, cells));
}

QList<GlyphCache::Glyph> GlyphCache::shape(const QString& cluster, const QFont& shapingFont, int cells)
{
    QTextLayout layout(cluster, shapingFont);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return {};
    const qreal room = cells * m_cellWidth;
    const QList<QGlyphRun> runs = line.glyphRuns();
    if (std::any_of(runs.begin(), runs.end(), [](const QGlyphRun& run) { return !hasFace(run.rawFont()); }))
        return missingGlyph(cells);
    QList<Glyph> result;
    // Glyphs without ink (a variation selector's, say) draw nothing: a cluster with one glyph that
    // has ink is placed as that glyph.
    int inked = 0;
    QRawFont font;
    quint32 index = 0;
    for (const QGlyphRun& run : runs) {
        for (const quint32 glyph : run.glyphIndexes()) {
            if (!run.rawFont().boundingRect(glyph).isEmpty()) {
                ++inked;
                font = run.rawFont();
                index = glyph;
            }
        }
    }
    if (inked == 1 && std::abs(line.horizontalAdvance() - room) > 0.5) {
        // A single glyph from a font with other widths than ours (a fallback for a symbol, CJK or
        // an emoji): its ink is centred in its cells, and shrunk when it is wider than them. Taller
        // ink is left as it is: bracket and box pieces are meant to reach the rows around them.
        const QRectF ink = font.boundingRect(index);
        const qreal scale = ink.width() > room ? room / ink.width() : 1.0;
        if (scale < 1.0)
            font.setPixelSize(font.pixelSize() * scale);
        const qreal x = (room - ink.width() * scale) / 2 - ink.left() * scale;
        result.append({fontIndex(font), index, QPointF(x, 0)});
        return result;
    }
    // Anything else keeps its own layout, shrunk as a whole when it is wider than its cells.
    const qreal width = line.horizontalAdvance();
    const qreal scale = width > room + 0.5 ? room / width : 1.0;
    for (const QGlyphRun& run : runs) {
        QRawFont font = run.rawFont();
        if (scale != 1.0)
            font.setPixelSize(font.pixelSize() * scale);
        const int index = fontIndex(font);
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size(); ++i)
            result.append({index, indexes[i], QPointF(positions[i].x() * scale, (positions[i].y() - line.ascent()) * scale)});
    }
    return result;
}

QList<GlyphCache::Glyph> GlyphCache::missingGlyph(int cells)
{
    const QRectF ink = m_missing.boundingRect(m_missingIndex);
    if (!hasFace(m_missing) || ink.isEmpty())
        return {};
    const qreal x = (cells * m_cellWidth - ink.width()) / 2 - ink.left();
    return {{fontIndex(m_missing), m_missingIndex, QPointF(x, 0)}};
}

int GlyphCache::fontIndex(const QRawFont& font)
{
    // A font scaled for one glyph is a new engine each time; the same face at the same size is
    // the same font for drawing.
    for (size_t i = 0; i < m_rawFonts.size(); ++i) {
        const QRawFont& known = m_rawFonts[i];
        if (known == font || (known.familyName() == font.familyName() && known.styleName() == font.styleName() &&
                              known.pixelSize() == font.pixelSize() && known.weight() == font.weight() &&
                              known.style() == font.style()))
            return static_cast<int>(i);
    }
    m_rawFonts.push_back(font);
    return static_cast<int>(m_rawFonts.size() - 1);
}

} // namespace velk::term
