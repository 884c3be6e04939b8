/*
 * Keeps the default policy and the per-terminal overrides in memory and mirrors the effective
 * result to one mode file per terminal. Lookups try the override first and fall back to the
 * default. A changed default goes to the settings and to the mode files of registered terminals,
 * while a changed override only emits a signal and leaves the file to its caller.
 */
#include "MonitoringPolicyStore.h"

#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

sync::MonitoringPolicy storedUserDefault()
{
    const QByteArray data = QSettings().value(MonitoringPolicyStore::defaultsKey).toByteArray();
    // Nothing stored is the normal first-run case; text that is not JSON and JSON that is not a
    // policy both end at the same built-in default through value_or.
    if (data.isEmpty())
        return sync::MonitoringPolicy::defaultPolicy;
    return sync::jsonValueFromText(data)
        .and_then([](const QJsonValue& value) { return sync::monitoringPolicyFromJson(value); })
        .value_or(sync::MonitoringPolicy::defaultPolicy);
}

} // namespace

QString sessionIdText(const QUuid& sessionId)
{
    // QUuid spells its digits in lower case, and file names are case-sensitive here, so the
    // upper-casing must stay the same wherever a name is built.
    return sessionId.toString(QUuid::WithoutBraces).toUpper();
}

MonitoringPolicyStore::MonitoringPolicyStore(QString runDir, QObject* parent)
    : QObject(parent)
    , m_runDir(std::move(runDir))
{
    QDir().mkpath(m_runDir);
    m_userDefault = storedUserDefault();
    // Has to happen before any terminal registers, because it deletes mode files without asking
    // whose they are.
    removeStaleModeFiles();
}

void MonitoringPolicyStore::setUserDefault(const sync::MonitoringPolicy& policy)
{
    // The member changes first because the save and the rewritten files both read it; the signal
    // comes last, so listeners find settings and files already updated.
    m_userDefault = policy;
    saveUserDefault();
    rewriteAllModeFiles();
    Q_EMIT userDefaultChanged(m_userDefault);
}

void MonitoringPolicyStore::setOverride(const QUuid& sessionId, const sync::MonitoringPolicy& policy)
{
    m_overrides.insert(sessionId, policy);
    Q_EMIT overridesChanged();
}

void MonitoringPolicyStore::removeOverride(const QUuid& sessionId)
{
    // Removing an override that does not exist emits nothing.
    if (m_overrides.remove(sessionId))
        Q_EMIT overridesChanged();
}

void MonitoringPolicyStore::registerSession(const QUuid& sessionId)
{
    m_registeredSessions.insert(sessionId);
    writeModeFile(sessionId);
}

void MonitoringPolicyStore::unregister(const QUuid& sessionId)
{
    m_registeredSessions.remove(sessionId);
    removeOverride(sessionId);
    // Deleted last, so a file rewritten by a listener of overridesChanged goes too.
    QFile::remove(modeFilePath(sessionId));
}

sync::MonitoringPolicy MonitoringPolicyStore::policy(const QUuid& sessionId) const
{
    return m_overrides.value(sessionId, m_userDefault);
}

sync::MonitoringStateEnvelope MonitoringPolicyStore::stateEnvelope(const QUuid& sessionId) const
{
    return {policy(sessionId), m_overrides.contains(sessionId) ? sync::MonitoringPolicySource::override
                                                               : sync::MonitoringPolicySource::default_};
}

QString MonitoringPolicyStore::modeFilePath(const QUuid& sessionId) const
{
    return m_runDir + u'/' + sessionIdText(sessionId) + u".mode"_s;
}

void MonitoringPolicyStore::writeModeFile(const QUuid& sessionId) const
{
    writeFileAtomically(modeFilePath(sessionId), sync::toCompactJson(stateEnvelope(sessionId)),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void MonitoringPolicyStore::saveUserDefault() const
{
    QSettings().setValue(defaultsKey, sync::toCompactJson(m_userDefault));
}

void MonitoringPolicyStore::rewriteAllModeFiles() const
{
    for (const QUuid& sessionId : m_registeredSessions)
        writeModeFile(sessionId);
}

void MonitoringPolicyStore::removeStaleModeFiles() const
{
    QDir folder(m_runDir);
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        // Only the last extension counts: "A.mode" is removed, "A.mode.tmp" stays.
        if (QFileInfo(name).suffix() == u"mode")
            folder.remove(name);
    }
}

} // namespace velk
