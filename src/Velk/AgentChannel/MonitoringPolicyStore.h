#pragma once

#include <VelkSync/MonitoringPolicy.h>
#include <VelkSync/MonitoringStateEnvelope.h>

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

namespace velk {

// The one holder of monitoring policies: the user's default (kept in the settings under
// "monitoringPolicy.userDefault.v1") and per-terminal overrides (not kept). It publishes the
// effective policy of every registered terminal as "<UUID>.mode" in the run folder, which
// `velk mode` reads. Owned by the application, main thread; it reports no errors.
class MonitoringPolicyStore : public QObject {
    Q_OBJECT

public:
    static constexpr QLatin1StringView defaultsKey{"monitoringPolicy.userDefault.v1"};

    // Reads the stored default (the built-in one when it is missing or does not decode) and removes
    // the mode files an earlier run left in `runDir`.
    explicit MonitoringPolicyStore(QString runDir, QObject* parent = nullptr);

    const QString& runDir() const { return m_runDir; }

    sync::MonitoringPolicy userDefault() const { return m_userDefault; }
    // Saves the default and rewrites every registered terminal's mode file, also when the value
    // did not change.
    void setUserDefault(const sync::MonitoringPolicy& policy);

    const QHash<QUuid, sync::MonitoringPolicy>& overrides() const { return m_overrides; }
    // Writers of overrides write the terminal's mode file themselves (writeModeFile) afterwards.
    void setOverride(const QUuid& sessionId, const sync::MonitoringPolicy& policy);
    void removeOverride(const QUuid& sessionId);

    const QSet<QUuid>& registeredSessions() const { return m_registeredSessions; }
    // Registers a terminal and writes its mode file; the session store calls this for every terminal.
    void registerSession(const QUuid& sessionId);
    // Forgets the terminal and its override, and deletes its mode file.
    void unregister(const QUuid& sessionId);

    sync::MonitoringPolicy policy(const QUuid& sessionId) const;
    // The effective policy with its source, as the mode file and a new shell's VELK_MODE hold it.
    sync::MonitoringStateEnvelope stateEnvelope(const QUuid& sessionId) const;
    QString modeFilePath(const QUuid& sessionId) const;
    // Writes the terminal's mode file whether or not it is registered; a failure keeps the old file.
    void writeModeFile(const QUuid& sessionId) const;

Q_SIGNALS:
    void userDefaultChanged(const velk::sync::MonitoringPolicy& policy);
    void overridesChanged();

private:
    void saveUserDefault() const;
    void rewriteAllModeFiles() const;
    void removeStaleModeFiles() const;

    QString m_runDir;
    sync::MonitoringPolicy m_userDefault = sync::MonitoringPolicy::defaultPolicy;
    QHash<QUuid, sync::MonitoringPolicy> m_overrides;
    QSet<QUuid> m_registeredSessions;
};

// The terminal's UUID as the run folder's file names and VELK_SESSION spell it: upper case, no braces.
QString sessionIdText(const QUuid& sessionId);

} // namespace velk
