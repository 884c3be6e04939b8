#pragma once

#include <Velk/AgentChannel/RunFolder.h>
#include <VelkSync/MonitoringPolicy.h>

#include <QPointer>

namespace velk {

class AgentSession;
class AgentSessionDirectory;
class MonitoringPolicyStore;
struct VelkAskRequest;

// What an agent's request does to its terminal, under the terminal's monitoring policy. Requests
// from run-folder files know every operation; in-band requests know only questions, link, unlink
// and the pane operations. A request the terminal ignores the agent tool for, or cannot serve, gets
// an error reply in the run folder, so no agent waits for an answer that cannot come. Main thread.
class AgentRequestRouter {
public:
    // `policyStore` is the application's store; without one, policy changes are skipped and
    // questions use the store the session refers to, else the built-in default.
    AgentRequestRouter(RunFolder runFolder, MonitoringPolicyStore* policyStore);

    void setPolicyStore(MonitoringPolicyStore* policyStore) { m_policyStore = policyStore; }
    MonitoringPolicyStore* policyStore() const { return m_policyStore; }
    const RunFolder& runFolder() const { return m_runFolder; }

    // The policy the request is judged by.
    sync::MonitoringPolicy policyFor(const AgentSession& session) const;

    void handleFileRequest(AgentSession& session, const VelkAskRequest& request,
                           const AgentSessionDirectory& directory) const;
    // For a request that came through the terminal's own output and carried its token.
    void handleInBandRequest(AgentSession& session, const VelkAskRequest& request) const;

private:
    enum class Origin { file, inBand };

    void handleQuestion(AgentSession& session, const VelkAskRequest& request, Origin origin) const;
    void handleNotify(AgentSession& session, const VelkAskRequest& request) const;
    void handleSetMode(AgentSession& session, const VelkAskRequest& request) const;
    void handleSetTab(AgentSession& session, const VelkAskRequest& request,
                      const AgentSessionDirectory& directory) const;
    void setManaged(AgentSession& session) const;
    void dropOverride(AgentSession& session) const;
    // False, after the error reply, when the terminal's policy ignores the agent tool.
    bool acceptsAgentSignals(const AgentSession& session, const VelkAskRequest& request) const;

    RunFolder m_runFolder;
    QPointer<MonitoringPolicyStore> m_policyStore;
};

} // namespace velk
