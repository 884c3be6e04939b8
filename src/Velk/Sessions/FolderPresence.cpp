/*
 * Tells a missing folder from an unusable one by looking at the path, then really opening it.
 */
#include "FolderPresence.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velk {

FolderPresence lookAtFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat found {};
    // ENOTDIR means a file stands where the path needs a folder, so nothing can exist there.
    if (::stat(name.constData(), &found) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FolderPresence::missing : FolderPresence::unusable;
    if (!S_ISDIR(found.st_mode))
        return FolderPresence::unusable;
    const int folder = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return FolderPresence::unusable;
    // Asked through the open descriptor, which is closed whatever the answer.
    const bool answers = ::fstat(folder, &found) == 0;
    ::close(folder);
    return answers ? FolderPresence::enterable : FolderPresence::unusable;
}

} // namespace velk
