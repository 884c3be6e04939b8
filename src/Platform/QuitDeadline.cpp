#include "QuitDeadline.h"

#include <atomic>
#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace velk::platform {

namespace {

// The write end of the pipe the deadline's thread waits on; -1 until it runs.
std::atomic<int> beginPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

void writeMessage(const char* text, size_t length)
{
    // Nothing that takes a lock: the thread that holds it may be the one that does not answer.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, length);
}

void keepDeadline(int readEnd)
{
    char started = 0;
    while (::read(readEnd, &started, 1) < 0 && errno == EINTR) {
    }
    // The clock runs from the first call: later ones (a second signal, the quit's own steps) only
    // fill the pipe.
    std::this_thread::sleep_for(QuitDeadline::limit);
    static constexpr char message[] = "velk-app: the quit did not end within 2 s; ending now\n";
    writeMessage(message, sizeof message - 1);
    ::_exit(0);
}

} // namespace

void QuitDeadline::install()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // Only the write end must never block a signal handler; the thread waits on the read end.
    ::fcntl(ends[0], F_SETFL, 0);
    std::thread(keepDeadline, ends[0]).detach();
    beginPipe.store(ends[1]);
}

void QuitDeadline::begin()
{
    const int savedErrno = errno;
    const int fd = beginPipe.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const char started = 1;
        // A full pipe already holds a start.
        [[maybe_unused]] const ssize_t written = ::write(fd, &started, 1);
    }
    errno = savedErrno;
}

} // namespace velk::platform
