/*
 * Picks a shell by testing candidates in order, and lays the terminal's variables over a copy of
 * the given environment.
 */
#include "ShellEnvironment.h"

#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    // Directories can carry the execute bit too, hence isFile; a relative path would depend on the
    // current folder.
    return !path.isEmpty() && info.isAbsolute() && info.isFile() && info.isExecutable();
}

QString passwordDatabaseShell()
{
    // The entry sits in static storage that a later lookup may overwrite, so the path is copied at
    // once.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_shell)
        return QString::fromLocal8Bit(entry->pw_shell);
    return {};
}

} // namespace

QString ShellEnvironment::userShell(const QProcessEnvironment& environment)
{
    for (const QString& candidate :
         {environment.value(u"SHELL"_s), passwordDatabaseShell(), u"/bin/zsh"_s}) {
        if (isExecutableFile(candidate))
            return candidate;
    }
    // Returned unchecked, so the result is never empty.
    return u"/bin/sh"_s;
}

QProcessEnvironment ShellEnvironment::terminalEnvironment(const QProcessEnvironment& base)
{
    QProcessEnvironment environment = base;
    environment.insert(u"TERM"_s, u"xterm-256color"_s);
    environment.insert(u"COLORTERM"_s, u"truecolor"_s);
    // An inherited LANG stays, even an empty one, unlike TERM and COLORTERM.
    if (!environment.contains(u"LANG"_s))
        environment.insert(u"LANG"_s, u"C.UTF-8"_s);
    return environment;
}

} // namespace velk
