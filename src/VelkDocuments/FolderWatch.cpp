#include "FolderWatch.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace velk::documents {
namespace {

// A file written in place and closed counts too: agents and most tools rewrite a file through the
// same inode rather than renaming a new one over it.
constexpr uint32_t entryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                 IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

Expected<FolderWatch*, int> FolderWatch::start(const QString& folder, QObject* parent)
{
    return openDescriptor(folder).map([parent](int fd) { return adopt(fd, parent); });
}

FolderWatch* FolderWatch::adopt(int fd, QObject* parent)
{
    return new FolderWatch(fd, parent);
}

Expected<int, int> FolderWatch::openDescriptor(const QString& folder)
{
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return unexpected(errno);
    if (::inotify_add_watch(fd, QFile::encodeName(folder).constData(), entryEvents) < 0) {
        const int error = errno;
        ::close(fd);
        return unexpected(error);
    }
    return fd;
}

FolderWatch::FolderWatch(int fd, QObject* parent)
    : QObject(parent)
    , m_fd(fd)
    , m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &FolderWatch::drain);
}

FolderWatch::~FolderWatch()
{
    delete m_notifier;
    ::close(m_fd);
}

void FolderWatch::drain()
{
    // Which entry changed does not matter to the panes: each one checks its own file.
    alignas(struct inotify_event) char buffer[4096];
    bool any = false;
    while (true) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        any = true;
    }
    if (any)
        Q_EMIT changed();
}

} // namespace velk::documents
