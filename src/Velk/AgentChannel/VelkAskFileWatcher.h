#pragma once

#include <Velk/AgentChannel/AgentRequestRouter.h>

#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace velk {

class AgentSessionDirectory;
class MonitoringPolicyStore;

// Turns the request files agents drop into the run folder into actions on terminal sessions.
// Watches the folder with inotify on the main thread for the life of the application; every
// event lists the folder and consumes each "<id>.request" file present (".tmp" files are still
// being written). Emits scanned() after each pass.
class VelkAskFileWatcher : public QObject {
    Q_OBJECT

public:
    // Ids remembered to drop duplicates; past this many, the first half (in the set's own order) is
    // forgotten.
    static constexpr qsizetype seenIdsCap = 256;

    VelkAskFileWatcher(AgentSessionDirectory& directory, MonitoringPolicyStore* policyStore, QString runDir,
                       QObject* parent = nullptr);
    ~VelkAskFileWatcher() override;

    void setPolicyStore(MonitoringPolicyStore* policyStore) { m_router.setPolicyStore(policyStore); }

    // Starts watching and takes the requests already waiting; does nothing when already watching.
    void start();
    bool isWatching() const { return m_watchedFD >= 0; }
    // Processes every request file present.
    void scan();
    // The message and one line feed in "<id>.error", then an empty "<id>.answer".
    void replyError(const QString& message, const QString& requestID) const;

    const QSet<QString>& seenRequestIds() const { return m_seenRequestIds; }

Q_SIGNALS:
    void scanned();

private:
    void drainEvents();
    void processRequestFile(const QString& name);
    // False when the id was taken before; otherwise remembers it.
    bool rememberRequestId(const QString& id);

    AgentSessionDirectory& m_directory;
    AgentRequestRouter m_router;
    QString m_runDir;
    int m_watchedFD = -1;
    std::unique_ptr<QSocketNotifier> m_source;
    QSet<QString> m_seenRequestIds;
};

} // namespace velk
