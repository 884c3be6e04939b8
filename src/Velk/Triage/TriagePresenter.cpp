/*
 * Derives what the triage screen shows from the window's terminals, computing the waiting list
 * anew on each query instead of caching it. Changes in the window model, the monitoring policies
 * or a terminal's attention lead to reconsider(), which corrects the selection if needed and emits
 * changed(). Only the selection and the last seen waiting count are kept, and the selection is
 * corrected only between appear() and disappear().
 */
#include "TriagePresenter.h"

#include "WaitingSessions.h"

#include <Velk/AgentChannel/MonitoringPolicyStore.h>
#include <Velk/Sessions/SessionStore.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Windows/WindowSessionModel.h>

using namespace Qt::StringLiterals;

namespace velk {

TriagePresenter::TriagePresenter(WindowSessionModel& windowModel, QObject* parent)
    : QObject(parent)
    , m_windowModel(windowModel)
{
    connect(&m_windowModel, &WindowSessionModel::changed, this, &TriagePresenter::reconsider);
    connect(&m_windowModel, &WindowSessionModel::triageCardRequested, this, &TriagePresenter::select);
    // The watches are rebuilt first, so that new tabs are followed before listeners hear of the
    // change.
    connect(&m_windowModel, &WindowSessionModel::tabsChanged, this, [this] {
        watchSessions();
        reconsider();
    });
    // A terminal whose monitoring changes may enter or leave the list without its attention changing.
    if (MonitoringPolicyStore* policies = m_windowModel.store().monitoringPolicyStore()) {
        connect(policies, &MonitoringPolicyStore::overridesChanged, this, &TriagePresenter::reconsider);
        connect(policies, &MonitoringPolicyStore::userDefaultChanged, this, &TriagePresenter::reconsider);
    }
    watchSessions();
}

void TriagePresenter::watchSessions()
{
    // Replacing the context object drops the watches of the tabs before, closed ones among them.
    m_sessionWatches = std::make_unique<QObject>();
    for (TerminalSession* session : m_windowModel.terminalSessions())
        connect(session, &TerminalSession::attentionChanged, m_sessionWatches.get(), [this] { reconsider(); });
}

QList<TerminalSession*> TriagePresenter::waitingSessions() const
{
    // Qualified because the member function of the same name hides the free one.
    return velk::waitingSessions(m_windowModel.terminalSessions());
}

QList<QUuid> TriagePresenter::waitingIds() const
{
    QList<QUuid> ids;
    for (const TerminalSession* session : waitingSessions())
        ids.append(session->id());
    return ids;
}

TriagePresenter::Content TriagePresenter::content() const
{
    if (!waitingSessions().isEmpty())
        return Content::cards;
    // No terminal waits here: either the window has none at all, or all of them are quiet.
    return m_windowModel.terminalSessions().isEmpty() ? Content::emptyTriage : Content::inboxZero;
}

int TriagePresenter::currentIndex() const
{
    return m_selection.currentIndex(waitingIds());
}

TerminalSession* TriagePresenter::shownSession() const
{
    const QList<TerminalSession*> waiting = waitingSessions();
    if (waiting.isEmpty())
        return nullptr;
    // The index is in range for a non-empty list: an unknown or unset selection counts as 0.
    return waiting.at(currentIndex());
}

QString TriagePresenter::positionText(int current, int total)
{
    return u"%1 / %2"_s.arg(current).arg(total);
}

QString TriagePresenter::positionText() const
{
    const QList<QUuid> ids = waitingIds();
    // The index counts from 0 and the text from 1, so the first of three reads "1 / 3". Without
    // waiting terminals it reads "1 / 0".
    return positionText(m_selection.currentIndex(ids) + 1, int(ids.size()));
}

bool TriagePresenter::canNavigate() const
{
    return waitingSessions().size() > 1;
}

void TriagePresenter::appear()
{
    m_appeared = true;
    const QList<QUuid> ids = waitingIds();
    m_waitingCount = ids.size();
    // Keeps a card already chosen through select() before the screen appeared; otherwise takes the
    // first.
    m_selection.appear(ids);
    Q_EMIT changed();
}

void TriagePresenter::disappear()
{
    m_appeared = false;
    // Forgets the current card without emitting changed(), so the next appear() starts with no
    // selection.
    m_selection = TriageSelection();
}

void TriagePresenter::move(int by)
{
    m_selection.move(by, waitingIds());
    Q_EMIT changed();
}

void TriagePresenter::select(const QUuid& sessionId)
{
    if (!waitingIds().contains(sessionId))
        return;
    m_selection.select(sessionId);
    Q_EMIT changed();
}

void TriagePresenter::dismissShown()
{
    // Only the session is told; the list follows through its attention signal.
    if (TerminalSession* session = shownSession())
        session->dismiss();
}

void TriagePresenter::openSession(const QUuid& sessionId)
{
    m_windowModel.setViewMode(ViewMode::terminal(sessionId));
}

void TriagePresenter::reconsider()
{
    if (m_appeared) {
        const QList<QUuid> ids = waitingIds();
        // Compares counts, not ids: if one terminal stops waiting as another starts, the count
        // stays the same, the selection is left as it is and currentIndex() falls back to 0.
        if (ids.size() != m_waitingCount) {
            m_waitingCount = ids.size();
            m_selection.waitingCountChanged(ids);
        }
    }
    Q_EMIT changed();
}

} // namespace velk
