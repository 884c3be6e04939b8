/*
 * Stands in for terminal sessions and their store, so that tests can see what reached a terminal.
 * The directory owns the fakes and looks them up by id; a fake stores each call in public fields
 * that tests read directly. Calls whose number or order matters are appended to lists, while plain
 * settings keep just the last value.
 */
#pragma once

#include <Velk/AgentChannel/AgentSession.h>
#include <Velk/AgentChannel/AgentSessionDirectory.h>
#include <Velk/AgentChannel/VelkAskRequest.h>

#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>
#include <vector>

namespace velk::test {

// Records what the agent channel asks of a terminal session; TerminalSession stands here.
class FakeAgentSession : public AgentSession {
public:
    // The store pointer is borrowed and may be null, which means that the session has no policy
    // store of its own.
    explicit FakeAgentSession(QUuid id = QUuid::createUuid(), MonitoringPolicyStore* ownStore = nullptr)
        : m_id(id)
        , m_ownStore(ownStore)
    {
    }

    QUuid id() const override { return m_id; }
    MonitoringPolicyStore* monitoringPolicyStore() const override { return m_ownStore; }

    void raiseExplicit(const VelkAskRequest& request) override { explicitRequests.push_back(request); }
    void raiseNotifyOnly(const QString& message) override { pings.append(message); }
    void setAgentManaged(bool managed) override { agentManagedCalls.push_back(managed); }
    void setPin(SessionPin value) override { pin = value; }
    void setRunningAgent(detect::AgentKind agent, const QDateTime& detectedAt) override
    {
        runningAgent = agent;
        agentDetectedAt = detectedAt;
    }
    void clearRunningAgent() override
    {
        runningAgent.reset();
        agentDetectedAt = QDateTime();
    }
    void setCustomTitle(const std::optional<QString>& title) override { customTitle = title; }
    void setIconSymbolName(const std::optional<QString>& name) override { iconSymbolName = name; }
    void setTintColorID(std::optional<sync::TabTint> tint) override { tintColorID = tint; }
    void startRightPaneRequest(const VelkAskRequest& request) override { paneRequests.push_back(request); }
    void bringToFront() override { ++broughtToFront; }

    std::vector<VelkAskRequest> explicitRequests;
    QStringList pings;
    // Keeps the whole sequence, so a link followed by an unlink shows as {true, false} and no call
    // at all as an empty list.
    std::vector<bool> agentManagedCalls;
    SessionPin pin = SessionPin::auto_;
    std::optional<detect::AgentKind> runningAgent;
    QDateTime agentDetectedAt;
    std::optional<QString> customTitle;
    std::optional<QString> iconSymbolName;
    std::optional<sync::TabTint> tintColorID;
    std::vector<VelkAskRequest> paneRequests;
    int broughtToFront = 0;

private:
    QUuid m_id;
    MonitoringPolicyStore* m_ownStore;
};

// The session store's share: finds the fakes by id, and knows a fixed set of icon names.
class FakeSessionDirectory : public AgentSessionDirectory {
public:
    // The returned reference stays good while other sessions are added, because the map holds
    // pointers. It ends with remove() or with a second add() under the same id, which replaces the
    // first fake.
    FakeAgentSession& add(QUuid id = QUuid::createUuid(), MonitoringPolicyStore* ownStore = nullptr)
    {
        auto session = std::make_unique<FakeAgentSession>(id, ownStore);
        FakeAgentSession& result = *session;
        // QHash needs values it can copy, which a unique_ptr is not, so ownership moves into a
        // shared_ptr.
        m_sessions.insert(id, std::shared_ptr<FakeAgentSession>(std::move(session)));
        return result;
    }
    void remove(const QUuid& id) { m_sessions.remove(id); }

    AgentSession* agentSession(const QUuid& sessionId) override
    {
        // An id that was not added gives null, which is how tests play an unknown terminal.
        const auto found = m_sessions.constFind(sessionId);
        return found == m_sessions.constEnd() ? nullptr : found->get();
    }
    bool hasSymbolImage(const QString& symbolName) const override { return knownSymbols.contains(symbolName); }

    QSet<QString> knownSymbols{QStringLiteral("bell.fill"), QStringLiteral("server.rack")};

private:
    QHash<QUuid, std::shared_ptr<FakeAgentSession>> m_sessions;
};

} // namespace velk::test
