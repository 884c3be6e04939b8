/*
 * Takes request files out of the run folder and passes them to the router. An inotify event, or
 * start() itself, leads to a scan that lists the whole folder; a matching file is then read,
 * deleted, decoded, checked for a repeated id and matched to a terminal. What an event says is
 * ignored, so lost or merged events do no harm as long as one arrives. A request without a usable
 * terminal gets an error reply, while one that does not decode is only logged.
 */
#include "VelkAskFileWatcher.h"

#include "AgentSession.h"
#include "AgentSessionDirectory.h"
#include "Log.h"
#include "MonitoringPolicyStore.h"
#include "VelkAskRequest.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QUuid>

#include <array>

#include <cerrno>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr QLatin1StringView requestSuffix{".request"};
// A request is a few hundred bytes; a diagram source may be long, but not this long. Anything
// larger is consumed as undecodable instead of being read into memory.
constexpr qint64 maxRequestFileSize = 1024 * 1024;

// `unreadable` leaves the file in place for a later pass; the other two outcomes consume it.
enum class ReadOutcome { read, unreadable, tooLarge };

// Reads a regular file without following a symbolic link and without waiting on a FIFO or device,
// so nothing dropped in the folder can block the main thread.
ReadOutcome readRequestFile(const QString& path, QByteArray& content)
{
    // O_NONBLOCK matters for the open itself, which would otherwise wait on a FIFO until a writer
    // appears.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return ReadOutcome::unreadable;
    struct stat status {};
    // The check is made on the open descriptor, not the path, so it describes the very file that
    // is read below even if the name is replaced meanwhile.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return ReadOutcome::unreadable;
    }
    content.clear();
    std::array<char, 16384> chunk{};
    ReadOutcome outcome = ReadOutcome::read;
    for (;;) {
        const ssize_t count = ::read(fd, chunk.data(), chunk.size());
        // A signal interrupted the read before any data came; the file itself is fine.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            outcome = ReadOutcome::unreadable;
            break;
        }
        if (count == 0)
            break;
        // Checked before appending, so the buffer never exceeds the limit. 64 full chunks of 16384
        // bytes make exactly 1048576 and are accepted; one more byte gives tooLarge.
        if (content.size() + count > maxRequestFileSize) {
            outcome = ReadOutcome::tooLarge;
            break;
        }
        content.append(chunk.data(), count);
    }
    ::close(fd);
    return outcome;
}

// Only the canonical 36-character form names a session.
std::optional<QUuid> sessionUuid(const std::optional<QString>& text)
{
    // QUuid also parses the form with braces, which is 38 characters long; the length test shuts
    // it out. A null result means malformed text or the all-zero UUID, and neither names a
    // terminal.
    if (!text || text->size() != 36)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(*text);
    if (uuid.isNull())
        return std::nullopt;
    return uuid;
}

} // namespace

// The router's folder takes a copy of `runDir` before the last initialiser moves it away. That
// order comes from the member declarations in the header, so m_router must stay declared before
// m_runDir.
VelkAskFileWatcher::VelkAskFileWatcher(AgentSessionDirectory& directory, MonitoringPolicyStore* policyStore,
                                       QString runDir, QObject* parent)
    : QObject(parent)
    , m_directory(directory)
    , m_router(RunFolder(runDir), policyStore)
    , m_runDir(std::move(runDir))
{
}

VelkAskFileWatcher::~VelkAskFileWatcher()
{
    // The notifier goes before the descriptor is closed, so it never watches a closed or reused
    // number.
    m_source.reset();
    if (m_watchedFD >= 0)
        ::close(m_watchedFD);
}

void VelkAskFileWatcher::start()
{
    if (m_source)
        return;
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // IN_MOVED_TO catches files renamed into place, IN_CLOSE_WRITE those written directly under
    // their final name.
    if (fd < 0 || ::inotify_add_watch(fd, QFile::encodeName(m_runDir).constData(),
                                      IN_MOVED_TO | IN_CLOSE_WRITE | IN_ONLYDIR) < 0) {
        // Saved at once, because close() may overwrite errno.
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        qCWarning(lcAgentChannel).noquote()
            << u"file watcher: failed to open "_s + m_runDir + u": errno="_s + QString::number(error);
        return;
    }
    m_watchedFD = fd;
    m_source = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_source.get(), &QSocketNotifier::activated, this, [this] {
        // Draining comes before listing: a file that lands during the scan raises a new event and
        // another pass. The other way round, its event could be thrown away unseen.
        drainEvents();
        scan();
    });
    // Runs after the watch is set, so a request dropped before it is found here and a later one
    // raises an event.
    scan();
}

void VelkAskFileWatcher::drainEvents()
{
    // The events only say "look again"; a queue overflow says the same.
    std::array<char, 4096> events{};
    // The descriptor is non-blocking, so an empty queue makes read() fail and ends the loop.
    while (::read(m_watchedFD, events.data(), events.size()) > 0) {
    }
}

void VelkAskFileWatcher::scan()
{
    const QDir folder(m_runDir);
    const QStringList names = folder.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names) {
        if (name.endsWith(requestSuffix))
            processRequestFile(name);
    }
    Q_EMIT scanned();
}

void VelkAskFileWatcher::processRequestFile(const QString& name)
{
    const QString path = m_runDir + u'/' + name;
    QByteArray content;
    const ReadOutcome outcome = readRequestFile(path, content);
    if (outcome == ReadOutcome::unreadable)
        return; // tried again at the next event
    // From here on the request is consumed, whatever becomes of it.
    QFile::remove(path);

    // Starts out as an error, so a file that was too large takes the same path as one that does
    // not decode.
    Expected<VelkAskRequest, sync::DecodeError> decoded = unexpected(sync::DecodeError{});
    if (outcome == ReadOutcome::read)
        decoded = velkAskRequestFromJson(content);
    if (!decoded) {
        qCWarning(lcAgentChannel).noquote() << u"file watcher: failed to decode "_s + name;
        return;
    }
    const VelkAskRequest& request = *decoded;
    // A repeated id is dropped without a reply. Ids are remembered before the terminal is looked
    // up, so a request that failed there needs a new id to be tried again.
    if (!rememberRequestId(request.id))
        return;

    const auto sessionId = sessionUuid(request.session);
    if (!sessionId) {
        qCWarning(lcAgentChannel).noquote() << u"file watcher: missing/invalid session id in "_s + name;
        m_router.runFolder().replyError(AgentReplyError::noSuchSession, request.id);
        return;
    }
    AgentSession* session = m_directory.agentSession(*sessionId);
    if (!session) {
        qCWarning(lcAgentChannel).noquote() << u"file watcher: no session "_s + sessionIdText(*sessionId)
                + u" for request "_s + request.id;
        m_router.runFolder().replyError(AgentReplyError::noSuchSession, request.id);
        return;
    }
    m_router.handleFileRequest(*session, request, m_directory);
}

bool VelkAskFileWatcher::rememberRequestId(const QString& id)
{
    if (m_seenRequestIds.contains(id))
        return false;
    m_seenRequestIds.insert(id);
    if (m_seenRequestIds.size() > seenIdsCap) {
        // With a cap of 256, the 257th id triggers this: 128 are skipped and 129 kept. A set has
        // no order of age, so the forgotten ones are not necessarily the oldest.
        QSet<QString> kept;
        qsizetype skipped = 0;
        for (const QString& seen : std::as_const(m_seenRequestIds)) {
            if (skipped < seenIdsCap / 2)
                ++skipped;
            else
                kept.insert(seen);
        }
        m_seenRequestIds = std::move(kept);
    }
    return true;
}

void VelkAskFileWatcher::replyError(const QString& message, const QString& requestID) const
{
    m_router.runFolder().replyError(message, requestID);
}

} // namespace velk
