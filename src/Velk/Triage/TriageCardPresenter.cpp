/*
 * Turns the state of one terminal session into the values a card displays, and holds the
 * arithmetic of its swipe. Signals from the session and its policy store funnel into changed(),
 * which carries no data, so a listener reads the getters again. Every getter goes through a weak
 * pointer and yields an empty or default value once the session is gone. The static functions
 * depend on their arguments alone.
 */
#include "TriageCardPresenter.h"

#include "Log.h"

#include <Velk/AgentChannel/MonitoringPolicyStore.h>
#include <Velk/Sessions/TerminalSession.h>

#include <QDir>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr double pointsPerDegree = 40;
// With fadePerPoint this sets the floor of the fade: 200 points at 1/400 each take away half, so a
// card never drops below 0.5 opacity.
constexpr double fadeLimit = 200;
constexpr double fadePerPoint = 1.0 / 400;

} // namespace

TriageCardPresenter::TriageCardPresenter(TerminalSession& session, QObject* parent)
    : QObject(parent)
    , m_session(&session)
{
    for (auto changedSignal : {&TerminalSession::attentionChanged, &TerminalSession::customizationChanged})
        connect(&session, changedSignal, this, &TriageCardPresenter::changed);
    connect(&session, &TerminalSession::titleChanged, this, &TriageCardPresenter::changed);
    connect(&session, &TerminalSession::workingDirectoryChanged, this, &TriageCardPresenter::changed);
    // A session may have no policy store; the badge then rests on the default policy and there is
    // nothing to follow.
    if (MonitoringPolicyStore* store = session.monitoringPolicyStore()) {
        connect(store, &MonitoringPolicyStore::overridesChanged, this, &TriageCardPresenter::changed);
        connect(store, &MonitoringPolicyStore::userDefaultChanged, this, &TriageCardPresenter::changed);
    }
}

QString TriageCardPresenter::title() const
{
    return m_session ? m_session->displayTitle() : QString();
}

QString TriageCardPresenter::folderText() const
{
    return m_session ? abbreviatedHome(m_session->workingDirectory(), QDir::homePath()) : QString();
}

sync::MonitoringPolicy TriageCardPresenter::policy() const
{
    const MonitoringPolicyStore* store = m_session ? m_session->monitoringPolicyStore() : nullptr;
    return store ? store->policy(m_session->id()) : sync::MonitoringPolicy::defaultPolicy;
}

bool TriageCardPresenter::showsAgentManagedBadge() const
{
    return signal().has_value() && isAgentManaged(policy());
}

const std::optional<AttentionSignal>& TriageCardPresenter::signal() const
{
    // Static because the function returns a reference, which must stay valid after the call when
    // there is no session.
    static const std::optional<AttentionSignal> none;
    return m_session ? m_session->attentionSignal() : none;
}

TriageCardPresenter::Content TriageCardPresenter::content() const
{
    return contentFor(signal());
}

QStringList TriageCardPresenter::previewLines() const
{
    return m_session ? m_session->previewLines() : QStringList();
}

bool TriageCardPresenter::stillWaitsOn(const QUuid& signalId) const
{
    return signal() && signal()->id == signalId;
}

bool TriageCardPresenter::answer(const QUuid& signalId, const QString& text)
{
    // A match also proves the session is alive, since signal() is empty without one; that is why
    // m_session is dereferenced below without its own check.
    if (!stillWaitsOn(signalId)) {
        // The reply itself is never logged: it may be a password.
        qCInfo(lcTriage).noquote() << u"answer dropped: the terminal no longer waits on signal %1"_s.arg(
            signalId.toString(QUuid::WithoutBraces));
        return false;
    }
    return m_session->deliverAnswer(text);
}

QString TriageCardPresenter::abbreviatedHome(const QString& folder, const QString& home)
{
    QString root = home;
    // "/home/ann//" becomes "/home/ann", while a lone "/" is kept for the test that follows.
    while (root.size() > 1 && root.endsWith(u'/'))
        root.chop(1);
    // An empty home would otherwise turn "/etc" into "~/etc", and a home of "/" would show the
    // root folder as "~".
    if (root.isEmpty() || root == u"/"_s)
        return folder;
    if (folder == root)
        return u"~"_s;
    // The added slash keeps "/home/anna" from matching "/home/ann"; "/home/ann/src" becomes
    // "~/src".
    if (folder.startsWith(root + u'/'))
        return u'~' + folder.mid(root.size());
    return folder;
}

bool TriageCardPresenter::isAgentManaged(const sync::MonitoringPolicy& policy)
{
    return policy.mode == sync::MonitoringMode::handleQuestions && policy.cliEnabled && !policy.llmEnabled;
}

TriageCardPresenter::Content TriageCardPresenter::contentFor(const std::optional<AttentionSignal>& signal)
{
    if (!signal)
        return Content::headerOnly;
    return signal->question ? Content::questionCard : Content::lightRow;
}

bool TriageCardPresenter::recognises(QPointF translation)
{
    // Straight-line distance in any direction, limit included: (6, 8) measures exactly 10 and
    // counts.
    return std::hypot(translation.x(), translation.y()) >= recognitionDistance;
}

TriageCardPresenter::Release TriageCardPresenter::release(double width, double threshold)
{
    // Both comparisons are strict: with a threshold of 110, a width of 110 springs back, 111 opens
    // and -111 skips.
    if (width > threshold)
        return Release::open;
    if (width < -threshold)
        return Release::skip;
    return Release::springBack;
}

double TriageCardPresenter::rotation(double dragX)
{
    // The sign carries over: 110 gives 2.75 degrees, -110 gives -2.75.
    return dragX / pointsPerDegree;
}

double TriageCardPresenter::opacity(double dragX)
{
    // 100 points either way give 0.75; from 200 on it stays at 0.5.
    return 1 - std::min(std::abs(dragX), fadeLimit) * fadePerPoint;
}

} // namespace velk
