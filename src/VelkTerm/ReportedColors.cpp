/*
 * Builds the 256 default colours from a table for the first sixteen and arithmetic on the index
 * for the rest.
 */
#include "ReportedColors.h"

namespace velk::term {

std::array<quint32, 256> ReportedColors::xtermPalette()
{
    std::array<quint32, 256> palette{
        0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd, 0x00cdcd, 0xe5e5e5,
        0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00, 0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff,
    };
    for (int index = 16; index < 256; ++index)
        palette[static_cast<size_t>(index)] = cubeColor(index);
    return palette;
}

quint32 ReportedColors::cubeColor(int index)
{
    if (index < 232) {
        // Index 208 gives 192, so steps 5, 2 and 0, levels 255, 135 and 0: 0xff8700.
        const int cube = index - 16;
        const auto level = [](int step) { return step == 0 ? 0u : static_cast<quint32>(55 + step * 40); };
        return (level(cube / 36) << 16) | (level(cube / 6 % 6) << 8) | level(cube % 6);
    }
    // Runs from 8 at index 232 to 238 at 255.
    const quint32 grey = static_cast<quint32>(8 + (index - 232) * 10);
    return (grey << 16) | (grey << 8) | grey;
}

} // namespace velk::term
