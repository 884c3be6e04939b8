#pragma once

namespace velk {

// Reads the system's font configuration on a thread of its own while the application connects to
// the display and builds its first window. The first terminal measures its cells with fonts, and
// its shell cannot start before; read on the GUI thread, the configuration is one of the longest
// steps of a launch. Call first thing in main().
void warmUpFontConfiguration();

} // namespace velk
