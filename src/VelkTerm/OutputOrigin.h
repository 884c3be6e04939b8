#pragma once

#include <QtGlobal>

#include <sys/types.h>

namespace velk::term {

// What stood when a chunk of a terminal's output was read: the process group in front of the
// terminal and how many signal keys (Ctrl+C and its kin) had gone to it. An answer to a query in
// that chunk is wanted only while both still hold: once the program that asked is interrupted or
// gives the terminal back, the answer would reach whoever reads the terminal next as typed text.
struct OutputOrigin {
    pid_t foreground = -1;
    quint64 signalKeys = 0;

    friend bool operator==(const OutputOrigin&, const OutputOrigin&) = default;
};

} // namespace velk::term
