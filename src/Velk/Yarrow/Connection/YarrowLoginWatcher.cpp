/*
 * Turns file system notifications into a single comparison of the login file's content. Each
 * notification renews the watches and restarts a single-shot timer; when that runs out, the file
 * is loaded and compared with m_login, and the preference hears of it only if the two differ.
 */
#include "YarrowLoginWatcher.h"

#include "YarrowPreference.h"

#include <QDir>
#include <QFileInfo>

namespace velk {

// The login loaded here is the baseline for the first comparison, so a file already present at
// launch is not reported as a change.
YarrowLoginWatcher::YarrowLoginWatcher(YarrowPreference& preference, QObject* parent, std::chrono::milliseconds rest)
    : QObject(parent)
    , m_preference(preference)
    , m_login(yarrow::YarrowCLIAuth::load(yarrow::YarrowCLIAuth::filePath()))
{
    m_rest.setSingleShot(true);
    m_rest.setInterval(rest);
    connect(&m_rest, &QTimer::timeout, this, &YarrowLoginWatcher::rested);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &YarrowLoginWatcher::changed);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &YarrowLoginWatcher::changed);
    watchWhatExists();
}

void YarrowLoginWatcher::setRestPeriod(std::chrono::milliseconds rest)
{
    m_rest.setInterval(rest);
    if (m_rest.isActive())
        m_rest.start();
}

void YarrowLoginWatcher::changed()
{
    // A file replaced is no longer watched: the watch follows at once, the reading once all is quiet.
    watchWhatExists();
    // Restarts a running wait: with a rest of 1000 ms, changes at 0 and 600 ms lead to one reading
    // at 1600 ms.
    m_rest.start();
}

void YarrowLoginWatcher::rested()
{
    watchWhatExists();
    // Most changes in the folders watched are of other files: only the file's own content counts.
    auto login = yarrow::YarrowCLIAuth::load(yarrow::YarrowCLIAuth::filePath());
    // Two absent logins are equal too, so a missing file that stays missing reports nothing.
    if (login == m_login)
        return;
    m_login = std::move(login);
    m_preference.recheckTokenSource();
}

void YarrowLoginWatcher::watchWhatExists()
{
    const QString file = yarrow::YarrowCLIAuth::filePath();
    const QString folder = QFileInfo(file).absolutePath();
    QStringList wanted;
    // With the folder missing, its creation shows up as a change in the home folder, and the next
    // pass moves the watch to the new folder.
    if (QFileInfo(folder).isDir()) {
        wanted.append(folder);
        if (QFileInfo::exists(file))
            wanted.append(file);
    } else {
        wanted.append(QDir::homePath());
    }
    // Qt drops a deleted or replaced file from files(), so such a path counts as unwatched here
    // and is added again below.
    QStringList watched = m_watcher.files() + m_watcher.directories();
    QStringList gone;
    for (const QString& path : std::as_const(watched))
        if (!wanted.contains(path))
            gone.append(path);
    // Qt prints a warning when given an empty list, hence the checks here and before addPaths.
    if (!gone.isEmpty())
        m_watcher.removePaths(gone);
    QStringList added;
    for (const QString& path : std::as_const(wanted))
        if (!watched.contains(path))
            added.append(path);
    if (!added.isEmpty())
        m_watcher.addPaths(added);
}

} // namespace velk
