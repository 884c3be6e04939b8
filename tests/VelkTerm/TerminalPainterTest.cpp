#include <VelkTerm/Emulator.h>
#include <VelkTerm/TerminalPainter.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;
using velk::term::Cell;
using velk::term::Emulator;
using velk::term::TerminalPainter;

namespace {

// An emulator's screen painted the way the terminal widget paints it, row by row, on an opaque
// background so every drawn pixel shows.
class PaintedScreen {
public:
    PaintedScreen(int rows, int columns, const velk::term::TerminalPalette& palette = velk::term::TerminalPalette::dark())
        : emulator(rows, columns)
    {
        m_painter.setPalette(palette);
        m_image = QImage(static_cast<int>(std::ceil(columns * m_painter.cellWidth())), rows * m_painter.cellHeight(),
                         QImage::Format_RGB32);
    }

    // With a block caret where the emulator's cursor is when `caret` is set.
    const QImage& paint(bool caret = false)
    {
        m_image.fill(m_painter.palette().background);
        QPainter painter(&m_image);
        for (int row = 0; row < emulator.rows(); ++row) {
            emulator.lineCells(emulator.lineAtVisibleRow(row), m_cells);
            TerminalPainter::RowMarks marks;
            if (caret && row == emulator.cursorRow())
                marks.cursorColumn = emulator.cursorColumn();
            m_painter.paintRow(painter, row, m_cells, marks);
        }
        return m_image;
    }

    // The columns, from the left edge, of the pixels in `row` painted in neither the background
    // nor the caret's colour: the ink of the glyphs.
    std::pair<int, int> inkColumns(int row) const
    {
        const QColor background = m_painter.palette().background;
        const QColor caret = m_painter.palette().cursor;
        int first = m_image.width();
        int last = -1;
        for (int y = row * m_painter.cellHeight(); y < (row + 1) * m_painter.cellHeight(); ++y) {
            for (int x = 0; x < m_image.width(); ++x) {
                const QColor color = m_image.pixelColor(x, y);
                if (color != background && color != caret) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        return {first, last};
    }

    // The columns of the pixels in `row` painted in the caret's colour.
    std::pair<int, int> caretColumns(int row) const
    {
        const QColor caret = m_painter.palette().cursor;
        int first = m_image.width();
        int last = -1;
        for (int y = row * m_painter.cellHeight(); y < (row + 1) * m_painter.cellHeight(); ++y) {
            for (int x = 0; x < m_image.width(); ++x) {
                if (m_image.pixelColor(x, y) == caret) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        return {first, last};
    }

    qreal cellWidth() const { return m_painter.cellWidth(); }
    int cellHeight() const { return m_painter.cellHeight(); }

    // Whether anything was drawn in the cells [column, column + count) of a row.
    bool inked(int row, int column, int count) const
    {
        const QColor background = m_painter.palette().background;
        const int left = static_cast<int>(std::ceil(column * m_painter.cellWidth()));
        const int right = static_cast<int>(std::floor((column + count) * m_painter.cellWidth()));
        for (int y = row * m_painter.cellHeight(); y < (row + 1) * m_painter.cellHeight(); ++y)
            for (int x = left; x < right; ++x)
                if (m_image.pixelColor(x, y) != background)
                    return true;
        return false;
    }

    Emulator emulator;

private:
    TerminalPainter m_painter;
    QImage m_image;
    std::vector<Cell> m_cells;
};

// Every character from `first` to `last` stepping by `step` that Unicode assigns, as printable text
// (no controls, no surrogate halves).
QString assignedCharacters(char32_t first, char32_t last, char32_t step)
{
    QString text;
    for (char32_t c = first; c <= last; c += step) {
        for (char32_t candidate = c; candidate < std::min<char32_t>(c + step, last + 1); ++candidate) {
            const QChar::Category category = QChar::category(candidate);
            if (category == QChar::Other_NotAssigned || category == QChar::Other_Control ||
                category == QChar::Other_Surrogate)
                continue;
            text += QString::fromUcs4(&candidate, 1);
            break;
        }
    }
    return text;
}

} // namespace

// A character no installed font has is drawn as the font's missing-glyph shape: scripts a system
// may lack, every block of Unicode (blocks start at multiples of 16), characters Unicode has not
// assigned and those of the private-use planes all paint without taking the terminal down.
TEST(TerminalPainter, PaintsACharacterOfEveryBlockAndOnesNoFontHas)
{
    PaintedScreen screen(24, 80);
    const char32_t scripts[] = {0x0D05, 0x1780, 0x0780, 0x0710, 0xE8802, 0x4A000, 0xF0000, 0x10FFFD, 0xE000};
    for (const char32_t c : scripts) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        screen.emulator.feed("\x1b[H\x1b[2J");
        screen.emulator.feed(QString::fromUcs4(&c, 1).toUtf8());
        screen.paint();
        EXPECT_TRUE(screen.inked(0, 0, 1));
    }

    const QString every = assignedCharacters(0x20, 0x10FFFF, 16);
    ASSERT_GT(every.size(), 3000);
    // A screenful at a time, each painted: a row of 79 cells leaves a wide character room at its end.
    const QList<uint> characters = every.toUcs4();
    for (qsizetype first = 0; first < characters.size(); first += 24 * 30) {
        QString chunk;
        for (qsizetype i = first; i < std::min(characters.size(), first + 24 * 30); ++i) {
            chunk += QString::fromUcs4(reinterpret_cast<const char32_t*>(&characters[i]), 1);
            if ((i - first) % 30 == 29)
                chunk += u"\r\n"_s;
        }
        screen.emulator.feed(chunk.toUtf8());
        screen.paint();
    }
    QDir().mkpath(QStringLiteral(VELK_SCREENSHOTS));
    screen.emulator.feed("\x1b[H\x1b[2J\x1b[?25lMalayalam \xe0\xb4\x85 Khmer \xe1\x9e\x80 Thaana \xde\x80 Syriac "
                         "\xdc\x90 unassigned \xf3\xa8\xa0\x82 private \xf3\xb0\x80\x80 fine");
    screen.paint().copy(0, 0, screen.paint().width(), 40).save(QStringLiteral(VELK_SCREENSHOTS "/terminal-missing-glyphs.png"));
}

// Whatever bytes a program writes (a binary file sent to the terminal), the screens they make paint.
TEST(TerminalPainter, PaintsTheScreensRandomBytesMake)
{
    PaintedScreen screen(24, 80);
    QRandomGenerator random(63);
    for (int burst = 0; burst < 40; ++burst) {
        QByteArray bytes(4096, Qt::Uninitialized);
        for (char& byte : bytes)
            byte = static_cast<char>(random.bounded(256));
        screen.emulator.feed(bytes);
        screen.paint();
    }
    // Random code points of every plane, valid or not for UTF-8, then a plain word that must show.
    QByteArray points;
    for (int i = 0; i < 2000; ++i) {
        const char32_t c = random.bounded(0x110000u);
        points += QString::fromUcs4(&c, 1).toUtf8();
    }
    screen.emulator.feed(points);
    screen.paint();
    screen.emulator.feed("\x1b" "c" "still here");
    screen.paint();
    EXPECT_TRUE(screen.inked(0, 0, 10));
}

// An ideograph of planes 2 and 3 (CJK extensions B to H) that no installed font has shows the
// missing-glyph shape across its two cells, as a character of any other plane does, not nothing.
TEST(TerminalPainter, AnIdeographNoFontHasShowsTheMissingGlyph)
{
    const char32_t ideographs[] = {0x20000, 0x2A700, 0x2B740, 0x2CEB0, 0x30000, 0x31350};
    for (const auto& [name, palette] : {std::pair{"dark", velk::term::TerminalPalette::dark()},
                                        std::pair{"light", velk::term::TerminalPalette::light()}}) {
        PaintedScreen screen(2, 40, palette);
        for (const char32_t c : ideographs) {
            SCOPED_TRACE(static_cast<unsigned>(c));
            screen.emulator.feed("\x1b[H\x1b[2J");
            screen.emulator.feed(QString::fromUcs4(&c, 1).toUtf8());
            screen.paint();
            EXPECT_TRUE(screen.inked(0, 0, 2));
        }
        QDir().mkpath(QStringLiteral(VELK_SCREENSHOTS));
        screen.emulator.feed("\x1b[H\x1b[2J\x1b[?25lext B \xf0\xa0\x80\x80 ext G \xf0\xb0\x80\x80 BMP \xe4\xb8\xad "
                             "plane 4 \xf1\x8a\x80\x80 end");
        screen.paint().save(QStringLiteral(VELK_SCREENSHOTS "/terminal-plane-2-ideograph-%1.png").arg(QLatin1String(name)));
    }
}

// A block caret on the first cell of an emoji sequence (a pictograph with a skin tone) lies under
// the emoji, as on any wide character: the emoji is drawn over it, not beside it.
TEST(TerminalPainter, ABlockCaretOnAnEmojiSequenceLiesUnderTheEmoji)
{
    for (const auto& [name, palette] : {std::pair{"dark", velk::term::TerminalPalette::dark()},
                                        std::pair{"light", velk::term::TerminalPalette::light()}}) {
        SCOPED_TRACE(name);
        // Nothing else on the row, so every pixel in the caret's colour is the caret's.
        const QByteArray emoji = "  \xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd\x1b[1;3H";
        PaintedScreen screen(2, 20, palette);
        screen.emulator.feed(emoji);
        screen.paint(true);
        const auto [caretFirst, caretLast] = screen.caretColumns(0);
        ASSERT_GE(caretLast, caretFirst);
        PaintedScreen alone(2, 20, palette);
        alone.emulator.feed(emoji);
        alone.paint();
        const auto [inkFirst, inkLast] = alone.inkColumns(0);
        ASSERT_GE(inkLast, inkFirst);
        // The emoji's ink starts and ends inside the caret's block.
        EXPECT_GE(inkFirst, caretFirst);
        EXPECT_LE(inkLast, caretLast);
        QDir().mkpath(QStringLiteral(VELK_SCREENSHOTS));
        screen.emulator.feed("\x1b[Hab\x1b[1;7Hcd\x1b[1;3H");
        screen.paint(true).save(QStringLiteral(VELK_SCREENSHOTS "/terminal-caret-on-skin-tone-%1.png").arg(QLatin1String(name)));
    }
}
