#include "PtyReader.h"

#include "Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace velk::term {

namespace {

// The kernel seldom has more than this ready at once; a bigger buffer would only sit unused.
constexpr size_t readChunkBytes = 64 * 1024;
// During a flood the parsing thread is woken when this much has gathered, or when the reading
// thread finds nothing more to read.
constexpr qsizetype parseBatchBytes = 64 * 1024;
// Small enough that the emulator's lock, held while a slice is parsed, is soon free for the GUI.
constexpr qsizetype parseSliceBytes = 16 * 1024;
// How long the output read and not yet parsed may take to parse, at the speed the last batch was
// parsed. Bytes cost very different work (a short repeat sequence can ask for a screenful of wide
// characters), so the backlog is bounded in time: what a program writes beyond it stays in the
// kernel, which drops it when the user interrupts the program, and the prompt follows at once.
constexpr std::chrono::milliseconds backlogTime{50};
constexpr qsizetype minimumBacklogBytes = 4 * 1024;

} // namespace

PtyReader::PtyReader(int descriptor, Parse parse, std::function<void()> ready, std::function<OutputOrigin()> origin)
    : m_descriptor(descriptor)
    , m_parse(std::move(parse))
    , m_ready(std::move(ready))
    , m_origin(std::move(origin))
    , m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_wake < 0)
        qCWarning(lcTerm) << "cannot make an eventfd:" << std::strerror(errno);
    m_parseThread = std::thread([this] { parseLoop(); });
    m_readThread = std::thread([this] { readLoop(); });
}

PtyReader::~PtyReader()
{
    stop();
    if (m_wake >= 0)
        close(m_wake);
}

void PtyReader::stop()
{
    if (!m_readThread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_unparsedChanged.notify_all();
    m_taken.notify_all();
    if (m_wake >= 0) {
        const quint64 one = 1;
        ssize_t ignored = write(m_wake, &one, sizeof one);
        (void)ignored;
    }
    m_readThread.join();
    m_parseThread.join();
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

void PtyReader::readLoop()
{
    std::unique_ptr<char[]> buffer(new char[readChunkBytes]);
    // The signal keys as of when the terminal last had nothing to read: output read since then may
    // have been written before a key sent since, however late it is read.
    quint64 signalKeysDrained = m_origin ? m_origin().signalKeys : 0;
    while (!stopping()) {
        // Asked before the read: output read just as the program in front changes counts as the
        // older one's, whose answers are the ones that may go unsent.
        OutputOrigin origin = m_origin ? m_origin() : OutputOrigin{};
        origin.signalKeys = signalKeysDrained;
        const ssize_t got = read(m_descriptor, buffer.get(), readChunkBytes);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN) {
            if (m_origin)
                signalKeysDrained = m_origin().signalKeys;
            {
                const std::lock_guard lock(m_mutex);
                if (!m_unparsed.isEmpty() && !m_parseWanted) {
                    m_parseWanted = true;
                    m_unparsedChanged.notify_one();
                }
            }
            pollfd watched[2] = {{m_descriptor, POLLIN, 0}, {m_wake, POLLIN, 0}};
            if (poll(watched, m_wake >= 0 ? 2 : 1, m_wake >= 0 ? -1 : 100) < 0 && errno != EINTR)
                break;
            continue;
        }
        if (got <= 0) {
            // Every holder of the terminal's other side has closed it: the master reads as hung
            // up from now on, and the owner learns of the exit from the process itself.
            break;
        }
        std::unique_lock lock(m_mutex);
        if (!m_unparsed.isEmpty() && !(origin == m_unparsedOrigin)) {
            // A batch has one origin: what came before goes to the parser first.
            m_parseWanted = true;
            m_unparsedChanged.notify_one();
            m_unparsedChanged.wait(lock, [this] { return m_stop || m_unparsed.isEmpty(); });
        }
        m_unparsedOrigin = origin;
        m_unparsed.append(buffer.get(), got);
        if (m_unparsed.size() >= std::min(parseBatchBytes, m_backlogBytes) && !m_parseWanted) {
            m_parseWanted = true;
            m_unparsedChanged.notify_one();
        }
        m_unparsedChanged.wait(lock, [this] { return m_stop || m_unparsed.size() < m_backlogBytes; });
    }
    const std::lock_guard lock(m_mutex);
    m_readingDone = true;
    m_unparsedChanged.notify_all();
}

void PtyReader::parseLoop()
{
    for (;;) {
        QByteArray bytes;
        OutputOrigin origin;
        {
            std::unique_lock lock(m_mutex);
            m_unparsedChanged.wait(lock, [this] { return m_parseWanted || m_readingDone; });
            if (m_unparsed.isEmpty() && m_readingDone)
                return;
            bytes = std::exchange(m_unparsed, {});
            origin = m_unparsedOrigin;
            m_parseWanted = false;
        }
        m_unparsedChanged.notify_all();
        std::chrono::nanoseconds parsing{0};
        for (qsizetype offset = 0; offset < bytes.size(); offset += parseSliceBytes)
            parsing += parseNow(QByteArrayView(bytes).sliced(offset, std::min(parseSliceBytes, bytes.size() - offset)), origin);
        const double bytesPerBacklog = static_cast<double>(bytes.size()) * static_cast<double>(backlogTime.count()) /
                                       std::max<double>(std::chrono::duration<double, std::milli>(parsing).count(), 1e-3);
        const std::lock_guard lock(m_mutex);
        m_backlogBytes = static_cast<qsizetype>(
            std::clamp(bytesPerBacklog, static_cast<double>(minimumBacklogBytes), static_cast<double>(unparsedLimit)));
    }
}

std::chrono::nanoseconds PtyReader::parseNow(QByteArrayView bytes, const OutputOrigin& origin)
{
    const auto start = std::chrono::steady_clock::now();
    if (m_parse)
        m_parse(bytes, origin);
    const auto parsing = std::chrono::steady_clock::now() - start;
    std::unique_lock lock(m_mutex);
    const bool wasEmpty = m_handOver.isEmpty();
    m_handOver.append(bytes);
    if (wasEmpty) {
        lock.unlock();
        m_ready();
        lock.lock();
    }
    m_taken.wait(lock, [this] { return m_stop || m_handOver.size() < handOverLimit; });
    return parsing;
}

} // namespace velk::term
