#include "QuitDeadline.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <thread>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace velk::platform {

namespace {

// The write end of the pipe the deadline's thread waits on; -1 until it runs.
std::atomic<int> beginPipe{-1};
// When the quit was first asked, in nanoseconds of the monotonic clock (the steady clock's); 0 before.
std::atomic<std::int64_t> askedAtNs{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<std::int64_t>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

std::int64_t monotonicNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void writeMessage(const char* text, size_t length)
{
    // Nothing that takes a lock: the thread that holds it may be the one that does not answer.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, length);
}

void keepDeadline(int readEnd, void (*beforeEnding)())
{
    char started = 0;
    while (::read(readEnd, &started, 1) < 0 && errno == EINTR) {
    }
    // Counted from the request, not from when this thread got to run: on a busy machine that can be
    // much later. Later calls (a second signal, the quit's own steps) only fill the pipe.
    const std::int64_t end = askedAtNs.load() + std::chrono::nanoseconds(QuitDeadline::limit).count();
    const timespec until{time_t(end / 1'000'000'000), long(end % 1'000'000'000)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    static constexpr char message[] = "velk-app: the quit did not end within 2 s; ending now\n";
    writeMessage(message, sizeof message - 1);
    if (beforeEnding)
        beforeEnding();
    ::_exit(0);
}

void beginAt(std::int64_t askedAt)
{
    const int savedErrno = errno;
    std::int64_t unset = 0;
    askedAtNs.compare_exchange_strong(unset, askedAt);
    const int fd = beginPipe.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const char started = 1;
        // A full pipe already holds a start.
        [[maybe_unused]] const ssize_t written = ::write(fd, &started, 1);
    }
    errno = savedErrno;
}

} // namespace

void QuitDeadline::install(void (*beforeEnding)())
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // Only the write end must never block a signal handler; the thread waits on the read end.
    ::fcntl(ends[0], F_SETFL, 0);
    std::thread(keepDeadline, ends[0], beforeEnding).detach();
    beginPipe.store(ends[1]);
}

void QuitDeadline::begin()
{
    beginAt(monotonicNow());
}

void QuitDeadline::begin(std::chrono::steady_clock::time_point askedAt)
{
    beginAt(std::chrono::duration_cast<std::chrono::nanoseconds>(askedAt.time_since_epoch()).count());
}

std::optional<std::chrono::steady_clock::time_point> QuitDeadline::askedAt()
{
    const std::int64_t asked = askedAtNs.load();
    if (asked == 0)
        return std::nullopt;
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(asked));
}

} // namespace velk::platform
