#pragma once

#include <QString>

namespace velk {

// Why Velk refuses or drops an agent's request. Each has the one line the `velk` tool prints to its
// caller's standard error, so the agent falls back at once instead of waiting for an answer.
enum class AgentReplyError {
    monitoringOff,      // ask in a terminal whose monitoring is off
    userNotified,       // ask in a notify-only terminal: the user got a ping, not the question
    cliAskDisabled,     // ask while the terminal ignores the agent tool
    cliSignalsDisabled, // any other request while the terminal ignores the agent tool
    noSuchSession,      // the request names no open terminal
    missingQuestion,    // ask without question text
    superseded,         // a newer question from the same terminal replaced this one
    dismissed,          // the user dismissed the question
    notifyRefused,      // notify while the terminal takes no pings: the empty text
};

QString agentReplyText(AgentReplyError error);

} // namespace velk
