/*
 * Recomputes which signal the card shows when the session's attention, the monitoring policy or
 * the tab's active state changes, and announces it only if the signal's id changes or a card comes
 * or goes. Answers and dismissals go to the session once the id still matches; neither touches
 * m_shown, which changes in reevaluate alone.
 */
#include "InlineQuestionPresenter.h"

#include "Log.h"

#include <Velk/AgentChannel/MonitoringPolicyStore.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Windows/TypingPause.h>

using namespace Qt::StringLiterals;

namespace velk {

// Nothing is evaluated here: m_active starts false, so no card could show before setActive(true).
InlineQuestionPresenter::InlineQuestionPresenter(TerminalSession& session, QObject* parent)
    : QObject(parent)
    , m_session(&session)
{
    connect(&session, &TerminalSession::attentionChanged, this, &InlineQuestionPresenter::reevaluate);
    if (MonitoringPolicyStore* store = session.monitoringPolicyStore()) {
        connect(store, &MonitoringPolicyStore::overridesChanged, this, &InlineQuestionPresenter::reevaluate);
        connect(store, &MonitoringPolicyStore::userDefaultChanged, this, &InlineQuestionPresenter::reevaluate);
    }
}

bool InlineQuestionPresenter::showsCard(bool isActive, const sync::MonitoringPolicy& policy,
                                        const std::optional<AttentionSignal>& signal)
{
    return isActive && policy.mode == sync::MonitoringMode::handleQuestions && signal && signal->question &&
           (signal->source == AttentionSignal::Source::explicitRequest || policy.llmEnabled);
}

bool InlineQuestionPresenter::cardTakesKeyboard() const
{
    // hasShared() comes first so that shared() is reached only where an instance exists; without
    // one the user counts as not typing.
    const bool typing = TypingPause::hasShared() && TypingPause::shared().userIsTyping();
    return m_shown && m_shown->source == AttentionSignal::Source::explicitRequest && !typing;
}

void InlineQuestionPresenter::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    reevaluate();
}

sync::MonitoringPolicy InlineQuestionPresenter::policy() const
{
    // m_session turns null once the session is destroyed; the default policy then applies, as it
    // does without a store.
    MonitoringPolicyStore* store = m_session ? m_session->monitoringPolicyStore() : nullptr;
    return store ? store->policy(m_session->id()) : sync::MonitoringPolicy::defaultPolicy;
}

bool InlineQuestionPresenter::stillWaitsOn(const QUuid& signalId) const
{
    return m_session && m_session->attentionSignal() && m_session->attentionSignal()->id == signalId;
}

bool InlineQuestionPresenter::answer(const QUuid& signalId, const QString& text)
{
    if (!stillWaitsOn(signalId)) {
        // The reply itself is never logged: it may be a password.
        qCInfo(lcWindowView).noquote() << u"answer dropped: the terminal no longer waits on signal %1"_s.arg(
            signalId.toString(QUuid::WithoutBraces));
        return false;
    }
    return m_session->deliverAnswer(text);
}

bool InlineQuestionPresenter::dismiss(const QUuid& signalId)
{
    if (!stillWaitsOn(signalId))
        return false;
    m_session->dismiss();
    return true;
}

void InlineQuestionPresenter::reevaluate()
{
    std::optional<AttentionSignal> next;
    if (m_session && showsCard(m_active, policy(), m_session->attentionSignal()))
        next = m_session->attentionSignal();
    // Compared by id alone: a signal that keeps its id but has new content replaces m_shown
    // without an emit. None before and none now also counts as the same.
    const bool same = (next && m_shown) ? next->id == m_shown->id : next.has_value() == m_shown.has_value();
    // Stored after the comparison, which needs the old signal, and before the emit, because the
    // overlay's slot reads shownSignal() at once.
    m_shown = std::move(next);
    if (!same)
        Q_EMIT shownSignalChanged();
}

} // namespace velk
