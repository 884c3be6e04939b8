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
    PaintedScreen(int rows, int columns)
        : emulator(rows, columns)
    {
        velk::term::TerminalPalette palette = velk::term::TerminalPalette::dark();
        m_painter.setPalette(palette);
        m_image = QImage(static_cast<int>(std::ceil(columns * m_painter.cellWidth())), rows * m_painter.cellHeight(),
                         QImage::Format_RGB32);
    }

    const QImage& paint()
    {
        m_image.fill(m_painter.palette().background);
        QPainter painter(&m_image);
        for (int row = 0; row < emulator.rows(); ++row) {
            emulator.lineCells(emulator.lineAtVisibleRow(row), m_cells);
            m_painter.paintRow(painter, row, m_cells, {});
        }
        return m_image;
    }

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
