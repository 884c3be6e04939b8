#pragma once

#include "RecentRepos.h"

#include <QFutureWatcher>
#include <QObject>

namespace velk {

// The recent repositories the new-tab menu shows, loaded on a worker thread so opening a menu never
// waits on the file system: a menu shows what the last load found and redraws when a fresh load
// lands. A reload asked for while one runs is done once that one ends. GUI thread.
class RecentReposCache : public QObject {
    Q_OBJECT

public:
    static constexpr int menuLimit = 8;

    // `projectsFolder` is read on each reload; empty means the home folder's.
    explicit RecentReposCache(QString projectsFolder = {}, QObject* parent = nullptr);
    ~RecentReposCache() override;

    static RecentReposCache& shared();

    const QList<RecentRepos::Entry>& entries() const { return m_entries; }
    // From a reload until its result is taken.
    bool isLoading() const { return m_loading; }
    void reload();

Q_SIGNALS:
    void loaded();

private:
    void finish();

    QString m_projectsFolder;
    QList<RecentRepos::Entry> m_entries;
    QFutureWatcher<QList<RecentRepos::Entry>> m_watcher;
    bool m_loading = false;
    bool m_reloadAgain = false;
};

} // namespace velk
