#include "RecentReposCache.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

namespace velk {

RecentReposCache::RecentReposCache(QString projectsFolder, QObject* parent)
    : QObject(parent)
    , m_projectsFolder(std::move(projectsFolder))
{
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &RecentReposCache::finish);
}

RecentReposCache::~RecentReposCache()
{
    m_watcher.waitForFinished();
}

RecentReposCache& RecentReposCache::shared()
{
    // Owned by the application, so its worker is waited for before the thread pool goes.
    static auto* cache = new RecentReposCache({}, QCoreApplication::instance());
    return *cache;
}

void RecentReposCache::reload()
{
    if (std::exchange(m_loading, true)) {
        m_reloadAgain = true;
        return;
    }
    const QString folder = m_projectsFolder.isEmpty() ? RecentRepos::projectsFolder() : m_projectsFolder;
    m_watcher.setFuture(QtConcurrent::run([folder] { return RecentRepos::load(folder, menuLimit); }));
}

void RecentReposCache::finish()
{
    QList<RecentRepos::Entry> fresh = m_watcher.result();
    m_loading = false;
    if (std::exchange(m_reloadAgain, false))
        reload();
    if (fresh == m_entries)
        return;
    m_entries = std::move(fresh);
    Q_EMIT loaded();
}

} // namespace velk
