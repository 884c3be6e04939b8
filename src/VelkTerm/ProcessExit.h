#pragma once

#include <QMetaType>

namespace velk::term {

// How a terminal's child process ended.
struct ProcessExit {
    enum class Kind { exited, signaled, unknown };

    Kind kind = Kind::unknown;
    int code = 0;   // for exited
    int signal = 0; // for signaled

    // The shell's convention: 128 + the signal for a child killed by one; an unknown end counts as 0.
    int exitCode() const
    {
        switch (kind) {
        case Kind::exited: return code;
        case Kind::signaled: return 128 + signal;
        case Kind::unknown: return 0;
        }
        return 0;
    }

    friend bool operator==(const ProcessExit&, const ProcessExit&) = default;
};

} // namespace velk::term

Q_DECLARE_METATYPE(velk::term::ProcessExit)
