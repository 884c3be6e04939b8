/*
 * Finds a command by trying its name in each search folder in order, so an earlier folder wins
 * over a later one.
 */
#include "ResolveExecutable.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// Homebrew's places on both systems, then snap's, then the per-user folders of bun, pip/pipx,
// cargo, deno, a user-prefixed npm and ~/bin.
const QStringList& fixedFolders()
{
    static const QStringList folders{
        u"/opt/homebrew/bin"_s,
        u"/opt/homebrew/sbin"_s,
        u"/home/linuxbrew/.linuxbrew/bin"_s,
        u"/home/linuxbrew/.linuxbrew/sbin"_s,
        u"/usr/local/bin"_s,
        u"/usr/local/sbin"_s,
        u"/snap/bin"_s,
    };
    return folders;
}

const QStringList& homeFolders()
{
    static const QStringList folders{
        u"/.bun/bin"_s, u"/.local/bin"_s, u"/.cargo/bin"_s, u"/.deno/bin"_s, u"/.npm-global/bin"_s, u"/bin"_s,
    };
    return folders;
}

bool isExecutableFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file counts. The regular-file test is
    // needed because a directory can pass the X_OK check too.
    return ::stat(native.constData(), &info) == 0 && S_ISREG(info.st_mode) && ::access(native.constData(), X_OK) == 0;
}

} // namespace

QStringList executableSearchFolders()
{
    // An unset PATH gives an empty string and so no pieces; the fixed and home folders are still
    // searched.
    QStringList folders = qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts);
    folders += fixedFolders();
    const QString home = QDir::homePath();
    for (const QString& folder : homeFolders())
        folders.append(home + folder);
    return folders;
}

std::optional<QString> resolveExecutable(const QString& name)
{
    for (const QString& folder : executableSearchFolders()) {
        // Cleaning removes the double slash left by a PATH piece that ends in one: "/usr/bin/" and
        // "git" give "/usr/bin/git".
        const QString candidate = QDir::cleanPath(folder + u'/' + name);
        if (isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace velk
