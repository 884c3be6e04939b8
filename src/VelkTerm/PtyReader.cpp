#include "PtyReader.h"

#include "Log.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace velk::term {

namespace {

// Small enough that the emulator's lock, held while a chunk is parsed, is soon free for the GUI.
constexpr size_t readChunkBytes = 16 * 1024;

} // namespace

PtyReader::PtyReader(int descriptor, std::function<void(QByteArrayView)> parse, std::function<void()> ready)
    : m_descriptor(descriptor)
    , m_parse(std::move(parse))
    , m_ready(std::move(ready))
    , m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_wake < 0)
        qCWarning(lcTerm) << "cannot make an eventfd:" << std::strerror(errno);
    m_thread = std::thread([this] { run(); });
}

PtyReader::~PtyReader()
{
    stop();
    if (m_wake >= 0)
        close(m_wake);
}

void PtyReader::stop()
{
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_taken.notify_all();
    if (m_wake >= 0) {
        const quint64 one = 1;
        ssize_t ignored = write(m_wake, &one, sizeof one);
        (void)ignored;
    }
    m_thread.join();
}

QByteArray PtyReader::finish()
{
    stop();
    return take();
}

QByteArray PtyReader::take()
{
    QByteArray taken;
    {
        const std::lock_guard lock(m_mutex);
        taken = std::exchange(m_handOver, {});
    }
    m_taken.notify_all();
    return taken;
}

bool PtyReader::stopping() const
{
    const std::lock_guard lock(m_mutex);
    return m_stop;
}

void PtyReader::run()
{
    std::unique_ptr<char[]> buffer(new char[readChunkBytes]);
    while (!stopping()) {
        ssize_t got = read(m_descriptor, buffer.get(), readChunkBytes);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN) {
            pollfd watched[2] = {{m_descriptor, POLLIN, 0}, {m_wake, POLLIN, 0}};
            if (poll(watched, m_wake >= 0 ? 2 : 1, m_wake >= 0 ? -1 : 100) < 0 && errno != EINTR)
                return;
            continue;
        }
        if (got <= 0) {
            // Every holder of the terminal's other side has closed it: the master reads as hung
            // up from now on, and the owner learns of the exit from the process itself.
            return;
        }
        if (m_parse)
            m_parse(QByteArrayView(buffer.get(), got));
        std::unique_lock lock(m_mutex);
        const bool wasEmpty = m_handOver.isEmpty();
        m_handOver.append(buffer.get(), got);
        if (wasEmpty) {
            lock.unlock();
            m_ready();
            lock.lock();
        }
        m_taken.wait(lock, [this] { return m_stop || m_handOver.size() < handOverLimit; });
    }
}

} // namespace velk::term
