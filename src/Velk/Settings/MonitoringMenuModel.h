#pragma once

#include <VelkSync/MonitoringPolicy.h>

#include <QUuid>

namespace velk {

class MonitoringPolicyStore;

// The "Triage" submenu of one terminal: what its items show and what choosing them stores. Every
// choice becomes the terminal's override (or removes it) and rewrites the terminal's mode file, which
// the agent tool reads. Read it anew each time the menu opens. GUI thread.
class MonitoringMenuModel {
public:
    MonitoringMenuModel(MonitoringPolicyStore& store, const QUuid& sessionID);

    // "Match user default" is offered only while the terminal has an override.
    bool matchDefaultEnabled() const;
    // The two switch items are on as the effective policy says, and disabled while its mode is off.
    bool switchesEnabled() const;
    bool llmEnabled() const;
    bool cliEnabled() const;

    void matchUserDefault();
    // Keeps the terminal's switches, except that off turns both off.
    void chooseMode(sync::MonitoringMode mode);
    void setLLMEnabled(bool on);
    void setCLIEnabled(bool on);

private:
    sync::MonitoringPolicy effective() const;
    void store(const sync::MonitoringPolicy& policy);

    MonitoringPolicyStore& m_store;
    QUuid m_sessionID;
};

} // namespace velk
