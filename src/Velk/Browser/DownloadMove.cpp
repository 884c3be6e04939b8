#include "DownloadMove.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace velk::DownloadMove {

namespace {

// More files of one name than a downloads folder ever holds: past this the folder is not one to fill.
constexpr int lastCounter = 10000;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int closeKeepingError(int descriptor)
{
    const int saved = errno;
    ::close(descriptor);
    errno = saved;
    return -1;
}

// Copies the open `source` into the open `target`; 0, or the errno of what failed.
int copyContents(int source, int target)
{
    char buffer[1 << 16];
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
            const ssize_t put = ::write(target, buffer + written, size_t(got - written));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            written += put;
        }
    }
}

enum class Step { done, nameTaken, cannotRename, failed };

// Renames `from` to `to` unless a file is there already.
Step renameWithoutReplacing(const QByteArray& from, const QByteArray& to, int& error)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return Step::done;
    error = errno;
    if (error == EEXIST)
        return Step::nameTaken;
    // Another file system, or one that cannot rename without replacing: the file is copied.
    if (error == EXDEV || error == EINVAL || error == ENOSYS || error == EPERM || error == ENOTSUP)
        return Step::cannotRename;
    return Step::failed;
}

// Copies `from` to `to`, made here and only when no file is there; removes `from` once the copy is whole.
Step copyWithoutReplacing(const QByteArray& from, const QByteArray& to, int& error)
{
    const int source = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        error = errno;
        return Step::failed;
    }
    struct stat status {};
    const mode_t mode = ::fstat(source, &status) == 0 ? (status.st_mode & 0777) : 0644;
    const int target = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (target < 0) {
        error = errno;
        closeKeepingError(source);
        return error == EEXIST ? Step::nameTaken : Step::failed;
    }
    error = copyContents(source, target);
    ::close(source);
    if (::close(target) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(to.constData());
        return Step::failed;
    }
    ::unlink(from.constData());
    return Step::done;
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

Outcome moveInto(const QString& file, const QString& folder, const QString& name)
{
    if (!QDir().mkpath(folder))
        return {std::nullopt, u"the folder cannot be made"_s};
    const QByteArray from = QFile::encodeName(file);
    bool copying = false;
    int error = 0;
    for (int counter = 1; counter <= lastCounter; ++counter) {
        const QString target = QDir(folder).filePath(numberedName(name, counter));
        const QByteArray to = QFile::encodeName(target);
        Step step = copying ? Step::cannotRename : renameWithoutReplacing(from, to, error);
        if (step == Step::cannotRename) {
            copying = true;
            step = copyWithoutReplacing(from, to, error);
        }
        switch (step) {
        case Step::done:
            return {target, {}};
        case Step::nameTaken:
            continue;
        case Step::cannotRename:
        case Step::failed:
            return {std::nullopt, systemError(error)};
        }
    }
    return {std::nullopt, systemError(EEXIST)};
}

} // namespace velk::DownloadMove
