#pragma once

#include <QString>

#include <chrono>

namespace velk {

// Screen readers reach Velk over the accessibility bus, a D-Bus daemon of its own whose address the
// session bus hands out. Qt connects to it on the GUI thread the first time anything accessible is
// made, and waits there without end when that daemon does not answer (stopped, or hung): no window
// would ever show, nor a quit be read. So before any widget exists the bus is asked, within a short
// time and without Qt's connection, whether it answers; when it does not, the application goes
// without a screen reader for this run rather than without a window. GUI thread, after the
// QApplication exists.
class AccessibilityBusCheck {
public:
    static constexpr std::chrono::milliseconds answerWithin{500};

    AccessibilityBusCheck() = delete;

    static void run();

    // Whether the D-Bus daemon at `address` (the unix transports: a path or an abstract name) takes a
    // client within `within`. An address of another kind is taken as answering: nothing says it does not.
    static bool busAnswers(const QString& address, std::chrono::milliseconds within);
};

} // namespace velk
