#include "RecentReposCache.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace velk {

namespace {

// Loads run one at a time. Never destroyed, and not Qt's shared pool, which the application waits
// for as it ends: a load waiting on a project's folder on a mount that does not answer would hold
// up the quit until the mount answers. The process's end ends the thread by itself.
QThreadPool& loadLane()
{
    static auto* lane = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(1);
        return made;
    }();
    return *lane;
}

} // namespace

RecentReposCache::RecentReposCache(QString projectsFolder, QObject* parent)
    : QObject(parent)
    , m_projectsFolder(std::move(projectsFolder))
{
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &RecentReposCache::finish);
}

// A load still running is left to finish for nobody: it holds nothing of the cache.
RecentReposCache::~RecentReposCache() = default;

RecentReposCache& RecentReposCache::shared()
{
    // Owned by the application: it goes with the application's objects.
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
    m_watcher.setFuture(QtConcurrent::run(&loadLane(), [folder] { return RecentRepos::load(folder, menuLimit); }));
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
