#pragma once

#include <Velk/AgentChannel/SessionPin.h>
#include <VelkDetect/AgentKind.h>
#include <VelkSync/TabTint.h>

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace velk {

class MonitoringPolicyStore;
struct VelkAskRequest;

// What the agent channel does to one terminal session. `TerminalSession` implements it; the
// request watcher and the in-band path call it on the main thread, and never keep the pointer
// past the call.
class AgentSession {
public:
    virtual ~AgentSession() = default;

    virtual QUuid id() const = 0;
    // The policy store the session refers to (held weakly by the session), or null.
    virtual MonitoringPolicyStore* monitoringPolicyStore() const = 0;

    // Shows the agent's question (kind, question, program, options) and remembers the request id,
    // so the user's answer is written to "<id>.answer". The channel has already checked the policy
    // and that the question text is not empty.
    virtual void raiseExplicit(const VelkAskRequest& request) = 0;
    // An attention ping with `message`, no question and no answer.
    virtual void raiseNotifyOnly(const QString& message) = 0;
    // True: the terminal's override becomes {handleQuestions, llm off, cli on}; false removes it.
    // Either way the terminal's mode file is rewritten.
    virtual void setAgentManaged(bool managed) = 0;

    virtual void setPin(SessionPin pin) = 0;
    virtual void setRunningAgent(detect::AgentKind agent, const QDateTime& detectedAt) = 0;
    virtual void clearRunningAgent() = 0;
    // Tab decoration; nullopt clears the field.
    virtual void setCustomTitle(const std::optional<QString>& title) = 0;
    virtual void setIconSymbolName(const std::optional<QString>& symbolName) = 0;
    virtual void setTintColorID(std::optional<sync::TabTint> tint) = 0;

    // Starts the right-hand pane's handling of a "browse.", "md." or "diagram." request as a task of
    // its own that runs after the caller returns; it writes the reply files itself.
    virtual void startRightPaneRequest(const VelkAskRequest& request) = 0;
    // Puts the terminal in front of the user: the first window that holds it, else the active
    // window, is raised and shows this terminal, once the user has not typed for a few seconds,
    // so that no key typed for another terminal reaches this one. Best effort.
    virtual void bringToFront() = 0;
};

} // namespace velk
