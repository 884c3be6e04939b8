#pragma once

#include <sys/types.h>

namespace velk::term::TerminalShells {

// The programs the terminals started, kept where any thread can read them without a lock: a quit
// whose GUI thread does not answer ends the process from another thread, and a shell that ignores
// the hang-up would otherwise outlive it. Up to `capacity` at once; more go unrecorded.
inline constexpr int capacity = 1024;

void add(pid_t pid);
void remove(pid_t pid);
// Kills every recorded program's process group and the program itself. Takes no lock
// and allocates nothing, so it is safe while any other thread holds whatever it holds.
void killAll();

} // namespace velk::term::TerminalShells
