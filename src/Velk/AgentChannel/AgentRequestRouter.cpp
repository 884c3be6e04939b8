/*
 * Carries out agents' requests on their terminal's session once the session's monitoring policy
 * allows it. Requests come in through one of two entry points, for files and for in-band messages,
 * which sort them by operation: questions and pings have policy checks of their own, while the
 * rest must first pass acceptsAgentSignals(). Refusals go back through the run folder under the
 * request's id. The policy is looked up anew for each request, so an override stored by one
 * request governs the next.
 */
#include "AgentRequestRouter.h"

#include "AgentSession.h"
#include "AgentSessionDirectory.h"
#include "Log.h"
#include "MonitoringPolicyStore.h"
#include "VelkAskRequest.h"

using namespace Qt::StringLiterals;

namespace velk {

namespace {

using sync::MonitoringMode;
using sync::MonitoringPolicy;

// Questions are handled, the llm switch is off and the cli switch is on. The cli switch has to
// stay on, or a later "unlink" from the same agent would be refused by acceptsAgentSignals().
constexpr MonitoringPolicy agentManagedPolicy{MonitoringMode::handleQuestions, false, true};

QString questionPingText()
{
    return u"agent has a question — open this terminal to handle it"_s;
}

QString flaggedPingText()
{
    return u"agent flagged this terminal"_s;
}

// Empty text counts as none, so callers fall back to a fixed ping or refuse the question.
bool hasText(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

} // namespace

AgentRequestRouter::AgentRequestRouter(RunFolder runFolder, MonitoringPolicyStore* policyStore)
    : m_runFolder(std::move(runFolder))
    , m_policyStore(policyStore)
{
}

MonitoringPolicy AgentRequestRouter::policyFor(const AgentSession& session) const
{
    // The router's own store comes first, then the session's, then the built-in default. Overrides
    // below are written to the router's store, so they are found here at once.
    if (m_policyStore)
        return m_policyStore->policy(session.id());
    if (const MonitoringPolicyStore* own = session.monitoringPolicyStore())
        return own->policy(session.id());
    return MonitoringPolicy::defaultPolicy;
}

// Sends the refusal itself, so a caller that gets false just returns; a second reply would answer
// the same request twice.
bool AgentRequestRouter::acceptsAgentSignals(const AgentSession& session, const VelkAskRequest& request) const
{
    // The switch itself decides, not the mode: an agent that turned monitoring off with
    // `velk stop-monitoring` may still hand the terminal back with `velk resume`, while the
    // user's "off" (which clears the switch too) shuts the agent out.
    if (policyFor(session).cliEnabled)
        return true;
    qCInfo(lcAgentChannel).noquote() << u"agent request "_s + request.id
            + u" refused: agent CLI signals are off for session "_s + sessionIdText(session.id());
    m_runFolder.replyError(AgentReplyError::cliSignalsDisabled, request.id);
    return false;
}

void AgentRequestRouter::handleFileRequest(AgentSession& session, const VelkAskRequest& request,
                                           const AgentSessionDirectory& directory) const
{
    const QString op = request.operation();
    if (op == u"notify") {
        handleNotify(session, request);
        return;
    }
    // Whatever is not listed counts as a question, an unknown operation included. A new operation
    // therefore has to be named here as well as in the chain below.
    const bool isQuestion = op != u"setmode" && op != u"setpin" && op != u"agentactive" && op != u"settab"
        && op != u"link" && op != u"unlink" && !request.isPaneRequest();
    if (isQuestion) {
        handleQuestion(session, request, Origin::file);
        return;
    }
    if (!acceptsAgentSignals(session, request))
        return;

    if (op == u"setmode") {
        handleSetMode(session, request);
    } else if (op == u"setpin") {
        session.setPin(request.requestedPin());
    } else if (op == u"agentactive") {
        // Without a recognised agent kind the request changes nothing.
        if (const auto agent = request.agentKind())
            session.setRunningAgent(*agent, QDateTime::currentDateTime());
    } else if (op == u"settab") {
        handleSetTab(session, request, directory);
    } else if (op == u"link") {
        setManaged(session);
    } else if (op == u"unlink") {
        dropOverride(session);
        session.clearRunningAgent();
    } else {
        // Only pane requests are left at this point, because isQuestion has already sent every
        // other unlisted operation away.
        session.startRightPaneRequest(request);
    }
}

void AgentRequestRouter::handleInBandRequest(AgentSession& session, const VelkAskRequest& request) const
{
    const QString op = request.operation();
    const bool isLink = op == u"link" || op == u"unlink";
    // In-band, only link, unlink and pane requests are told apart; any other operation, "setmode"
    // or "notify" included, is taken as a question.
    if (!isLink && !request.isPaneRequest()) {
        handleQuestion(session, request, Origin::inBand);
        return;
    }
    if (!acceptsAgentSignals(session, request))
        return;
    // Goes to the session, whereas a link request from a file changes the policy store through
    // setManaged() or dropOverride().
    if (isLink)
        session.setAgentManaged(op == u"link");
    else
        session.startRightPaneRequest(request);
}

void AgentRequestRouter::handleQuestion(AgentSession& session, const VelkAskRequest& request, Origin origin) const
{
    const MonitoringPolicy policy = policyFor(session);
    // Tested before the cli switch, so an agent hears that monitoring is off even when both are
    // off.
    if (policy.mode == MonitoringMode::off) {
        m_runFolder.replyError(AgentReplyError::monitoringOff, request.id);
        return;
    }
    if (!policy.cliEnabled) {
        m_runFolder.replyError(AgentReplyError::cliAskDisabled, request.id);
        return;
    }
    if (policy.mode == MonitoringMode::notifyOnly) {
        // A file request's ping never shows the agent's text; an in-band one does, as the terminal
        // session's own question path has always done.
        const bool showQuestion = origin == Origin::inBand && hasText(request.question);
        session.raiseNotifyOnly(showQuestion ? *request.question : questionPingText());
        m_runFolder.replyError(AgentReplyError::userNotified, request.id);
        return;
    }
    // A question without text is refused, but its terminal still comes forward like any other
    // asked through a file: the agent there wants the user.
    if (hasText(request.question))
        session.raiseExplicit(request);
    else
        m_runFolder.replyError(AgentReplyError::missingQuestion, request.id);
    // A notify-only terminal never gets this far, as it has returned above with just a ping.
    if (origin == Origin::file)
        session.bringToFront();
}

void AgentRequestRouter::handleNotify(AgentSession& session, const VelkAskRequest& request) const
{
    // Uses the effective policy, while acceptsAgentSignals() reads the stored switch directly.
    if (!policyFor(session).effective().cliEnabled) {
        m_runFolder.replyError(AgentReplyError::notifyRefused, request.id);
        return;
    }
    session.raiseNotifyOnly(hasText(request.question) ? *request.question : flaggedPingText());
}

void AgentRequestRouter::handleSetMode(AgentSession& session, const VelkAskRequest& request) const
{
    if (!request.mode)
        return;
    // "default" is not a mode of its own: it removes the override, so it has to be caught before
    // the name is looked up.
    if (*request.mode == u"default") {
        dropOverride(session);
        session.clearRunningAgent();
        return;
    }
    const auto mode = sync::monitoringModeFromString(*request.mode);
    if (!mode)
        return;
    if (m_policyStore) {
        // Switches the request leaves out come from the user's default and not from an earlier
        // override. With llm "on" and no cli, llmEnabled is true and cliEnabled is the user's own
        // setting, whatever a previous "setmode" chose. Any value other than "on" switches off.
        const MonitoringPolicy base = m_policyStore->userDefault();
        const MonitoringPolicy policy{*mode, request.llm ? *request.llm == u"on" : base.llmEnabled,
                                      request.cli ? *request.cli == u"on" : base.cliEnabled};
        m_policyStore->setOverride(session.id(), policy);
        // Gets only the session's id, so the store must hold the new policy before this call.
        m_policyStore->writeModeFile(session.id());
    }
    // Outside the store check, so the agent is recorded even when there is no store to hold a
    // mode.
    if (const auto agent = request.agentKind())
        session.setRunningAgent(*agent, QDateTime::currentDateTime());
}

void AgentRequestRouter::handleSetTab(AgentSession& session, const VelkAskRequest& request,
                                      const AgentSessionDirectory& directory) const
{
    // Reset wins over the other fields: a title, icon or color in the same request is ignored.
    if (request.reset.value_or(false)) {
        session.setCustomTitle(std::nullopt);
        session.setIconSymbolName(std::nullopt);
        session.setTintColorID(std::nullopt);
        return;
    }
    // An absent field leaves the tab as it is, an empty one clears the setting, and text replaces
    // it. Icon and color follow the same rule, except that an unknown name is logged and the
    // current value stays.
    if (request.title)
        session.setCustomTitle(request.title->isEmpty() ? std::nullopt : request.title);
    if (request.icon) {
        if (request.icon->isEmpty())
            session.setIconSymbolName(std::nullopt);
        else if (directory.hasSymbolImage(*request.icon))
            session.setIconSymbolName(request.icon);
        else
            qCWarning(lcAgentChannel).nospace() << "setTab: unknown SF Symbol " << *request.icon << " — ignored";
    }
    if (request.color) {
        // The name is lower-cased before the lookup, so its case in the request does not matter.
        if (request.color->isEmpty()) {
            session.setTintColorID(std::nullopt);
        } else if (const auto tint = sync::tabTintFromString(request.color->toLower())) {
            session.setTintColorID(tint);
        } else {
            qCWarning(lcAgentChannel).nospace() << "setTab: unknown tint " << *request.color << " — ignored";
        }
    }
}

void AgentRequestRouter::setManaged(AgentSession& session) const
{
    if (!m_policyStore)
        return;
    m_policyStore->setOverride(session.id(), agentManagedPolicy);
    m_policyStore->writeModeFile(session.id());
}

// The counterpart of setManaged(), which also ends an override made by "setmode". The mode file is
// written after the removal so that it follows the policy now in force.
void AgentRequestRouter::dropOverride(AgentSession& session) const
{
    if (!m_policyStore)
        return;
    m_policyStore->removeOverride(session.id());
    m_policyStore->writeModeFile(session.id());
}

} // namespace velk
