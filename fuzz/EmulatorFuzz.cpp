// Program output cut into random chunks, with resizes, scrolling back, keys and reads in between,
// and the screens it makes painted as the terminal widget paints them, with its caret, focused or
// not (characters no font has, emoji and tag sequences included). Only the public interfaces of
// the emulator and the painter are used, so the target outlives changes to their internals.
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
using velk::term::TerminalPainter;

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

// The caret as the terminal widget draws it: the shape the program asked for while focused, an
// outline without the focus, on the cursor's row wherever scrolling back moved it.
TerminalPainter::Caret caretLook(const Emulator& emulator, bool focused)
{
    if (!focused)
        return TerminalPainter::Caret::outline;
    switch (emulator.cursorShape()) {
    case Emulator::CursorShape::underline: return TerminalPainter::Caret::underline;
    case Emulator::CursorShape::bar: return TerminalPainter::Caret::bar;
    case Emulator::CursorShape::block: break;
    }
    return TerminalPainter::Caret::block;
}

void paint(const Emulator& emulator, std::vector<Cell>& cells, bool focused)
{
    static TerminalPainter painter;
    QImage image(static_cast<int>(std::ceil(emulator.columns() * painter.cellWidth())),
                 emulator.rows() * painter.cellHeight(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter onImage(&image);
    const int caretRow = emulator.isCursorVisible() ? emulator.cursorRow() + emulator.displayOffset() : -1;
    for (int row = 0; row < emulator.rows(); ++row) {
        emulator.lineCells(emulator.lineAtVisibleRow(row), cells);
        TerminalPainter::RowMarks marks;
        if (row == caretRow) {
            marks.cursorColumn = emulator.cursorColumn();
            marks.caret = caretLook(emulator, focused);
        }
        painter.paintRow(onImage, row, cells, marks);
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
    // Each value taken in a statement of its own: the order a call's arguments are evaluated in
    // differs between compilers, and an input must mean the same when replayed as when found.
    const int rows = input.ConsumeIntegralInRange(1, 60);
    const int columns = input.ConsumeIntegralInRange(1, 220);
    Emulator emulator(rows, columns, input.ConsumeIntegralInRange(0, 300));
    std::vector<Cell> cells;
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange(0, 9)) {
        case 0: {
            const int newRows = input.ConsumeIntegralInRange(1, 60);
            emulator.resize(newRows, input.ConsumeIntegralInRange(1, 220));
            break;
        }
        case 1:
            emulator.setDisplayOffset(input.ConsumeIntegralInRange(-5, 400));
            break;
        case 2: {
            const auto key = static_cast<TerminalKey>(input.ConsumeIntegralInRange(0, int(TerminalKey::keypadEqual)));
            emulator.sendKey(key, KeyModifiers::fromInt(input.ConsumeIntegralInRange(0, 7)));
            break;
        }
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
            paint(emulator, cells, input.ConsumeBool());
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
    paint(emulator, cells, true);
    return 0;
}
