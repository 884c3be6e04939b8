#include "DownloadMove.h"

#include "DownloadMoveWatch.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace velk::DownloadMove {

namespace {

// More files of one name than a downloads folder ever holds: past this the folder is not one to fill.
constexpr int lastCounter = 10000;

enum class Step { done, nameTaken, unsupported, failed };

QString reason(int error)
{
    // A network or FUSE mount whose server went away: neither the folder nor a file in it can be reached.
    if (error == ENOTCONN || error == ESTALE)
        return u"its mount is gone"_s;
    return QString::fromLocal8Bit(std::strerror(error));
}

// What a file system says when it cannot do a kind of rename or link at all, rather than this one.
bool isUnsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EPERM;
}

// Makes `path` and the folders above it that are missing; 0, or the errno of what failed.
int makePath(const QByteArray& path)
{
    for (qsizetype slash = path.indexOf('/', 1);; slash = path.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? path : path.left(slash);
        if (!part.isEmpty() && ::mkdir(part.constData(), 0777) != 0 && errno != EEXIST)
            return errno;
        if (slash < 0)
            return 0;
    }
}

// The folder opened as a folder (what answers only once it can be entered, a mount's root too), made
// first when missing; -1 and why not.
int openFolder(const QString& folder, DownloadMoveWatch& watch, QString& why)
{
    const DownloadMoveWatch::Call call(watch);
    const QByteArray path = QFile::encodeName(folder);
    int descriptor = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0)
        return descriptor;
    int error = errno;
    if (error == ENOENT) {
        error = makePath(path);
        if (error == 0 && (descriptor = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) >= 0)
            return descriptor;
        if (error == 0)
            error = errno;
        why = error == ENOTCONN || error == ESTALE ? reason(error) : u"the folder cannot be made ("_s + reason(error) + u')';
        return -1;
    }
    why = reason(error);
    return -1;
}

// Copies the open `source` from where it is into the open `target` in the downloads folder; 0, or the
// errno of what failed.
int copyContents(int source, int target, DownloadMoveWatch& watch)
{
    char buffer[1 << 16];
    qint64 copied = 0;
    for (;;) {
        const ssize_t got = ::read(source, buffer, sizeof buffer);
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t written = 0; written < got;) {
            const DownloadMoveWatch::Call call(watch);
            const ssize_t put = ::write(target, buffer + written, size_t(got - written));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            written += put;
        }
        copied += got;
        watch.setCopiedBytes(copied);
    }
}

// A copy being made in the downloads folder under no name anyone looks for: a file without a name
// where the file system makes those, so that nothing is left when the process ends half way, else a
// hidden name of its own. Gone unless it was given its name.
class Draft {
public:
    Draft(int folder, DownloadMoveWatch& watch)
        : m_folder(folder)
        , m_watch(watch)
    {
    }
    Draft(const Draft&) = delete;
    Draft& operator=(const Draft&) = delete;

    ~Draft()
    {
        const DownloadMoveWatch::Call call(m_watch);
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        if (!m_hidden.isEmpty() && !m_published)
            ::unlinkat(m_folder, m_hidden.constData(), 0);
    }

    int descriptor() const { return m_descriptor; }

    // 0, or the errno of what failed.
    int open(const QString& name, mode_t mode)
    {
        {
            const DownloadMoveWatch::Call call(m_watch);
            m_descriptor = ::openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        }
        if (m_descriptor >= 0)
            return 0;
        // Old kernels say a folder cannot be opened for writing; file systems without it say so.
        if (errno != EISDIR && !isUnsupported(errno))
            return errno;
        for (int counter = 1; counter <= lastCounter; ++counter) {
            const QByteArray hidden = QFile::encodeName(u'.' + name + u'-' + QString::number(counter) + u".part"_s);
            const DownloadMoveWatch::Call call(m_watch);
            m_descriptor = ::openat(m_folder, hidden.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (m_descriptor >= 0) {
                m_hidden = hidden;
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }

    // Ends the writing: a hidden file is closed here, where a late write error of a network file
    // system shows. 0, or the errno of what failed.
    int close()
    {
        if (m_hidden.isEmpty())
            return 0;
        const DownloadMoveWatch::Call call(m_watch);
        const int closed = ::close(std::exchange(m_descriptor, -1));
        return closed == 0 ? 0 : errno;
    }

    // Gives the whole copy the name `to`, never in place of a file already there.
    Step publish(const QByteArray& to, int& error)
    {
        const DownloadMoveWatch::Call call(m_watch);
        if (m_hidden.isEmpty()) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_descriptor);
            if (::linkat(AT_FDCWD, self.constData(), m_folder, to.constData(), AT_SYMLINK_FOLLOW) == 0)
                return Step::done;
            error = errno;
            return error == EEXIST ? Step::nameTaken : Step::failed;
        }
        if (::renameat2(m_folder, m_hidden.constData(), m_folder, to.constData(), RENAME_NOREPLACE) == 0) {
            m_published = true;
            return Step::done;
        }
        error = errno;
        if (error == EEXIST)
            return Step::nameTaken;
        if (!isUnsupported(error))
            return Step::failed;
        // A file system that cannot rename without replacing: a second name, then the hidden one goes.
        if (::linkat(m_folder, m_hidden.constData(), m_folder, to.constData(), 0) == 0)
            return Step::done;
        error = errno;
        if (error == EEXIST)
            return Step::nameTaken;
        return isUnsupported(error) ? Step::unsupported : Step::failed;
    }

private:
    int m_folder;
    DownloadMoveWatch& m_watch;
    int m_descriptor = -1;
    QByteArray m_hidden;
    bool m_published = false;
};

// Copies `source` straight into the first free name in the folder, made only when no file is there;
// for a file system that can neither rename without replacing nor link, the only way that never
// replaces a file. A copy that fails is removed.
Outcome copyUnderItsName(int source, int folder, const QString& folderPath, const QString& name, mode_t mode,
                         DownloadMoveWatch& watch)
{
    if (::lseek(source, 0, SEEK_SET) != 0)
        return {std::nullopt, reason(errno)};
    for (int counter = 1; counter <= lastCounter; ++counter) {
        const QString numbered = numberedName(name, counter);
        const QByteArray to = QFile::encodeName(numbered);
        int target = -1;
        {
            const DownloadMoveWatch::Call call(watch);
            target = ::openat(folder, to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        }
        if (target < 0) {
            if (errno == EEXIST)
                continue;
            return {std::nullopt, reason(errno)};
        }
        int error = copyContents(source, target, watch);
        const DownloadMoveWatch::Call call(watch);
        if (::close(target) != 0 && error == 0)
            error = errno;
        if (error != 0) {
            ::unlinkat(folder, to.constData(), 0);
            return {std::nullopt, reason(error)};
        }
        return {QDir(folderPath).filePath(numbered), {}};
    }
    return {std::nullopt, reason(EEXIST)};
}

// Copies `from` into the folder from another file system and removes it once the copy has its name.
Outcome copyInto(const QByteArray& from, int folder, const QString& folderPath, const QString& name,
                 DownloadMoveWatch& watch)
{
    const int source = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return {std::nullopt, reason(errno)};
    const auto closeSource = qScopeGuard([source] { ::close(source); });
    struct stat status {};
    const mode_t mode = ::fstat(source, &status) == 0 ? (status.st_mode & 0777) : 0644;
    Outcome outcome{std::nullopt, {}};
    {
        Draft draft(folder, watch);
        int error = draft.open(name, mode);
        if (error == 0)
            error = copyContents(source, draft.descriptor(), watch);
        if (error == 0)
            error = draft.close();
        if (error != 0)
            return {std::nullopt, reason(error)};
        for (int counter = 1; counter <= lastCounter && !outcome.movedTo; ++counter) {
            const QString numbered = numberedName(name, counter);
            const Step step = draft.publish(QFile::encodeName(numbered), error);
            if (step == Step::done)
                outcome.movedTo = QDir(folderPath).filePath(numbered);
            else if (step == Step::unsupported)
                break;
            else if (step == Step::failed)
                return {std::nullopt, reason(error)};
        }
    }
    if (!outcome.movedTo)
        outcome = copyUnderItsName(source, folder, folderPath, name, mode, watch);
    if (outcome.movedTo)
        ::unlink(from.constData());
    return outcome;
}

} // namespace

QString safeName(const QString& suggested)
{
    QString name = suggested;
    name.replace(u'/', u'_');
    return name.isEmpty() ? u"download"_s : name;
}

QString numberedName(const QString& name, int counter)
{
    if (counter < 2)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString number = u'-' + QString::number(counter);
    if (dot <= 0 || dot == name.size() - 1)
        return name + number;
    return name.left(dot) + number + name.mid(dot);
}

Outcome moveInto(const QString& file, const QString& folderPath, const QString& name, DownloadMoveWatch& watch)
{
    QString why;
    const int folder = openFolder(folderPath, watch, why);
    if (folder < 0)
        return {std::nullopt, why};
    const auto closeFolder = qScopeGuard([folder] { ::close(folder); });
    const QByteArray from = QFile::encodeName(file);
    for (int counter = 1; counter <= lastCounter; ++counter) {
        const QString numbered = numberedName(name, counter);
        const QByteArray to = QFile::encodeName(numbered);
        int error = 0;
        {
            const DownloadMoveWatch::Call call(watch);
            if (::renameat2(AT_FDCWD, from.constData(), folder, to.constData(), RENAME_NOREPLACE) == 0)
                return {QDir(folderPath).filePath(numbered), {}};
            error = errno;
        }
        if (error == EEXIST)
            continue;
        // Another file system, or one that cannot rename without replacing: the file is copied.
        if (error == EXDEV || isUnsupported(error))
            return copyInto(from, folder, folderPath, name, watch);
        return {std::nullopt, reason(error)};
    }
    return {std::nullopt, reason(EEXIST)};
}

} // namespace velk::DownloadMove
