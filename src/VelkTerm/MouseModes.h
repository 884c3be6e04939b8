#pragma once

namespace velk::term {

// Which mouse events a program asked to hear of (one of modes 9, 1000, 1002 and 1003 at a time).
enum class MouseTracking {
    none,
    presses, // 9, X10: button presses alone, without modifiers
    clicks,  // 1000: presses and releases
    drags,   // 1002: and motion while a button is held
    motion,  // 1003: and every motion
};

// How the reports are written (one of modes 1005, 1006 and 1015, or none of them).
enum class MouseEncoding {
    legacy, // CSI M and three bytes, each value plus 32
    utf8,   // 1005: the same, values past 95 as two-byte UTF-8
    sgr,    // 1006: CSI < b ; x ; y M, or m for a release, in decimal
    urxvt,  // 1015: CSI b ; x ; y M in decimal, b plus 32
};

struct MouseModes {
    MouseTracking tracking = MouseTracking::none;
    MouseEncoding encoding = MouseEncoding::legacy;
    // 1007: without mouse reports, the wheel on the alternate screen types cursor keys.
    bool alternateScroll = false;

    friend bool operator==(const MouseModes&, const MouseModes&) = default;
};

} // namespace velk::term
