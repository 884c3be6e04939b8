#include "TerminalShells.h"

#include <atomic>
#include <csignal>

namespace velk::term::TerminalShells {

namespace {

// 0 is a free slot.
std::atomic<pid_t> shells[capacity];
static_assert(std::atomic<pid_t>::is_always_lock_free);

} // namespace

void add(pid_t pid)
{
    for (std::atomic<pid_t>& slot : shells) {
        pid_t free = 0;
        if (slot.compare_exchange_strong(free, pid))
            return;
    }
}

void remove(pid_t pid)
{
    for (std::atomic<pid_t>& slot : shells) {
        pid_t recorded = pid;
        if (slot.compare_exchange_strong(recorded, 0))
            return;
    }
}

void killAll()
{
    for (std::atomic<pid_t>& slot : shells) {
        const pid_t pid = slot.load();
        if (pid <= 0)
            continue;
        // The shell leads its session: as it dies, the kernel hangs up the job in front of it too.
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
    }
}

} // namespace velk::term::TerminalShells
