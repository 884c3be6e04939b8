// Program output cut into random chunks, with resizes, scrolling back, keys and reads in between.
// Only the emulator's public interface is used, so the target outlives changes to its internals.
#include "FuzzCheck.h"

#include <VelkTerm/Emulator.h>

#include <fuzzer/FuzzedDataProvider.h>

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

} // namespace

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
    return 0;
}
