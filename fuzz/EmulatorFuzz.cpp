// Program output cut into random chunks, with resizes, scrolling back, keys and reads in between,
// and the screens it makes painted as the terminal widget paints them (characters no font has
// included). Only the public interfaces of the emulator and the painter are used, so the target
// outlives changes to their internals.
#include "FuzzCheck.h"

#include <VelkTerm/Emulator.h>
#include <VelkTerm/TerminalPainter.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <vector>

using velk::term::Cell;
using velk::term::Emulator;
using velk::term::KeyModifier;
using velk::term::KeyModifiers;
using velk::term::LineNumber;
using velk::term::TerminalKey;

namespace {

void checkShape(const Emulator& emulator, std::vector<Cell>& cells)
{
    VELK_FUZZ_CHECK(emulator.cursorRow() >= 0 && emulator.cursorRow() < emulator.rows());
    VELK_FUZZ_CHECK(emulator.cursorColumn() >= 0 && emulator.cursorColumn() <= emulator.columns());
    VELK_FUZZ_CHECK(emulator.visibleRows().size() == emulator.rows());
    VELK_FUZZ_CHECK(emulator.displayOffset() >= 0 && emulator.displayOffset() <= emulator.scrollbackCount());
    for (int row = 0; row < emulator.rows(); ++row) {
        const LineNumber line = emulator.lineAtVisibleRow(row);
        emulator.lineCells(line, cells);
        VELK_FUZZ_CHECK(static_cast<int>(cells.size()) == emulator.columns());
        emulator.lineText(line);
    }
}

void paint(const Emulator& emulator, std::vector<Cell>& cells)
{
    static velk::term::TerminalPainter painter;
    QImage image(static_cast<int>(std::ceil(emulator.columns() * painter.cellWidth())),
                 emulator.rows() * painter.cellHeight(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter onImage(&image);
    for (int row = 0; row < emulator.rows(); ++row) {
        emulator.lineCells(emulator.lineAtVisibleRow(row), cells);
        painter.paintRow(onImage, row, cells, {});
    }
}

} // namespace

// Qt's font engines, fontconfig and harfbuzz keep what they load for a glyph in caches for the
// life of the process: the leak check would take those for leaks of the input that first drew it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6Gui.so\n"
           "leak:libfontconfig.so\n"
           "leak:libharfbuzz.so\n"
           "leak:libfreetype.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Fonts need an application; no window is ever shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    Emulator emulator(input.ConsumeIntegralInRange(1, 60), input.ConsumeIntegralInRange(1, 220),
                      input.ConsumeIntegralInRange(0, 300));
    std::vector<Cell> cells;
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange(0, 9)) {
        case 0:
            emulator.resize(input.ConsumeIntegralInRange(1, 60), input.ConsumeIntegralInRange(1, 220));
            break;
        case 1:
            emulator.setDisplayOffset(input.ConsumeIntegralInRange(-5, 400));
            break;
        case 2:
            emulator.sendKey(static_cast<TerminalKey>(input.ConsumeIntegralInRange(0, int(TerminalKey::keypadEqual))),
                             KeyModifiers::fromInt(input.ConsumeIntegralInRange(0, 7)));
            break;
        case 3: {
            const std::string text = input.ConsumeRandomLengthString(64);
            if (input.ConsumeBool())
                emulator.paste(QString::fromUtf8(text));
            else
                emulator.sendText(QString::fromUtf8(text), KeyModifier::alt);
            break;
        }
        case 4:
            checkShape(emulator, cells);
            paint(emulator, cells);
            emulator.takeDamage();
            break;
        default: {
            const auto chunk = input.ConsumeBytes<char>(input.ConsumeIntegralInRange<size_t>(1, 512));
            emulator.feed(QByteArrayView(chunk.data(), static_cast<qsizetype>(chunk.size())));
            break;
        }
        }
    }
    checkShape(emulator, cells);
    paint(emulator, cells);
    return 0;
}
