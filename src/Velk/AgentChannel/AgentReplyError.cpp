/*
 * Turns each reason for refusing or dropping an agent's request into the text sent back for it.
 */
#include "AgentReplyError.h"

using namespace Qt::StringLiterals;

namespace velk {

QString agentReplyText(AgentReplyError error)
{
    // Without a default branch, compilers can warn when a new reason has no text here.
    switch (error) {
    case AgentReplyError::monitoringOff:
        return u"velk: monitoring is off for this terminal"_s;
    case AgentReplyError::userNotified:
        return u"velk: user notified — they have not seen your question or details, fall back to your own prompting"_s;
    case AgentReplyError::cliAskDisabled:
        return u"velk: agent CLI ask is disabled on this terminal"_s;
    case AgentReplyError::cliSignalsDisabled:
        return u"velk: agent CLI signals are disabled on this terminal"_s;
    case AgentReplyError::noSuchSession:
        return u"velk: no such terminal session"_s;
    case AgentReplyError::missingQuestion:
        return u"velk: missing question"_s;
    case AgentReplyError::superseded:
        return u"velk: superseded by another question"_s;
    case AgentReplyError::dismissed:
        return u"velk: the user dismissed the question"_s;
    // Empty on purpose: the request is refused without a message.
    case AgentReplyError::notifyRefused:
        return {};
    }
    // Reached only by a value outside the enumeration; it gives the same empty text.
    return {};
}

} // namespace velk
