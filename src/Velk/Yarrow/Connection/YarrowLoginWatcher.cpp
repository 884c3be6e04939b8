#include "YarrowLoginWatcher.h"

#include "YarrowPreference.h"

#include <QDir>
#include <QFileInfo>

namespace velk {

YarrowLoginWatcher::YarrowLoginWatcher(YarrowPreference& preference, QObject* parent)
    : QObject(parent)
    , m_preference(preference)
    , m_login(yarrow::YarrowCLIAuth::load(yarrow::YarrowCLIAuth::filePath()))
{
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &YarrowLoginWatcher::changed);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &YarrowLoginWatcher::changed);
    watchWhatExists();
}

void YarrowLoginWatcher::changed()
{
    watchWhatExists();
    // Most changes in the folders watched are of other files: only the file's own content counts.
    auto login = yarrow::YarrowCLIAuth::load(yarrow::YarrowCLIAuth::filePath());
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
    if (QFileInfo(folder).isDir()) {
        wanted.append(folder);
        if (QFileInfo::exists(file))
            wanted.append(file);
    } else {
        wanted.append(QDir::homePath());
    }
    QStringList watched = m_watcher.files() + m_watcher.directories();
    QStringList gone;
    for (const QString& path : std::as_const(watched))
        if (!wanted.contains(path))
            gone.append(path);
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
