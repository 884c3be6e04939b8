#pragma once

#include <QString>
#include <QUuid>

namespace velk {

class AgentSession;

// How the request watcher finds terminals. The session store implements it.
class AgentSessionDirectory {
public:
    virtual ~AgentSessionDirectory() = default;

    // The open terminal with this identifier, or null.
    virtual AgentSession* agentSession(const QUuid& sessionId) = 0;
    // Whether Velk can draw a tab icon of this symbol name.
    virtual bool hasSymbolImage(const QString& symbolName) const = 0;
};

} // namespace velk
