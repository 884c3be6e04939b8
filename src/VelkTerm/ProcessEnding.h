#pragma once

#include <sys/types.h>

namespace velk::term {

// True when the process is on its way out: exiting, a zombie, or gone.
bool isEnding(pid_t pid);

} // namespace velk::term
