#pragma once

#include <QtGlobal>

#include <array>

namespace velk::term {

// The colours a program is told when it asks (OSC 4, 10, 11, 12), as 0xRRGGBB: those the terminal is
// drawn with, given by whoever draws it. Until then, xterm's defaults.
struct ReportedColors {
    quint32 foreground = 0xe5e5e5;
    quint32 background = 0x000000;
    quint32 cursor = 0xe5e5e5;
    std::array<quint32, 256> palette = xtermPalette();

    // xterm's 16 named colours, then the 6x6x6 colour cube and the grey ramp every palette shares.
    static std::array<quint32, 256> xtermPalette();
    static quint32 cubeColor(int index); // index 16 to 255

    friend bool operator==(const ReportedColors&, const ReportedColors&) = default;
};

} // namespace velk::term
