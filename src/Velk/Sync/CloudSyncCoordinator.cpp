/*
 * Feeds session changes to the sync components along two paths that share one Observed per
 * session. Title, status, customization and preview changes pass a debouncer and end in mirror();
 * attention changes pass handleAttentionChange() and a single-shot timer and end in the publisher.
 * sessionsChanged() adds and drops the Observed entries, which outlive a change of account. The
 * components are replaced as a set by setAccount(), so the session callbacks ask for the current
 * one at the moment they run. A generation number tells a suspended database request whether its
 * set is still the present one.
 */
#include "CloudSyncCoordinator.h"

#include "AnswerSubscriber.h"
#include "Log.h"
#include "PresenceMonitor.h"
#include "PromptPublisher.h"
#include "SessionMirror.h"

#include <Velk/Sessions/SessionStore.h>
#include <Velk/Sessions/TerminalSession.h>
#include <VelkSupport/Debouncer.h>
#include <VelkSupport/SettingBoolean.h>

#include <QEventLoop>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <utility>

using namespace Qt::StringLiterals;

namespace velk {

struct CloudSyncCoordinator::Components {
    // Made in this order and gone in the reverse one: the intake uses the publisher.
    std::unique_ptr<PresenceMonitor> presence;
    std::unique_ptr<SessionMirror> mirror;
    std::unique_ptr<PromptPublisher> publisher;
    std::unique_ptr<AnswerSubscriber> answers;
    // Set while a database request of this set is under way. It lives with the components, so a
    // new set starts with it false even if a request of the previous set has not ended.
    bool makingDatabase = false;
};

// What the coordinator follows of one session; its connections end with it.
struct CloudSyncCoordinator::Observed {
    // The receiver of the connections made in observe(). Their lambdas hold a reference to this
    // struct or look it up by id, so they must not outlast it.
    QObject context;
    // Turns null when the session is destroyed; the delayed mirroring and handleAttentionChange()
    // test it before use.
    QPointer<TerminalSession> session;
    Debouncer debounce{sessionDebounce};
    QTimer pendingPublish;
    // The signal seen at the last attention change. It is kept up to date without an account or
    // with the switch off too, which lets setAccount() publish what is waiting at that moment.
    std::optional<AttentionSignal> previous;
    // The signal the pending publication is for.
    std::optional<AttentionSignal> pending;
};

namespace {

constexpr auto quitPollInterval = std::chrono::milliseconds(20);

bool storedSwitch()
{
    // Only a stored Boolean counts; the switch starts on otherwise.
    return settingBoolean(QSettings().value(QString::fromLatin1(CloudSyncCoordinator::enabledKey))).value_or(true);
}

} // namespace

CloudSyncCoordinator::CloudSyncCoordinator(SessionStore& sessions, std::optional<sync::SyncAccount> account,
                                           QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_sessions(sessions)
    , m_bus(std::move(bus))
{
    if (account && account->isConfigured()) {
        // Set before the components are made, since createComponents() and runMakeDatabase()
        // dereference it.
        m_account = std::move(account);
        m_enabled = storedSwitch();
        createComponents();
    }
    // Sessions are followed with or without an account, so one set up later finds their state
    // ready. The direct call below takes up the sessions that exist already.
    connect(&m_sessions, &SessionStore::sessionsChanged, this, &CloudSyncCoordinator::sessionsChanged);
    sessionsChanged();
}

// The observed sessions go first, so that no timer or session signal can reach for a publisher
// that is being destroyed. The destructor stands here because unique_ptr needs the complete
// Components and Observed to delete them.
CloudSyncCoordinator::~CloudSyncCoordinator()
{
    m_observed.clear();
    m_components.reset();
}

QString CloudSyncCoordinator::statusString(const SessionStatus& status)
{
    // Without a default label a compiler can warn about a kind that was added and not handled. A
    // value outside the enum reads as running.
    switch (status.kind) {
    case SessionStatus::Kind::launching: return u"launching"_s;
    case SessionStatus::Kind::running: return u"running"_s;
    case SessionStatus::Kind::waitingForInput: return u"needs input"_s;
    case SessionStatus::Kind::failed: return u"failed"_s;
    case SessionStatus::Kind::completed: return u"done"_s;
    }
    return u"running"_s;
}

void CloudSyncCoordinator::createComponents()
{
    const sync::SyncDatabase database(*m_account);
    m_components = std::make_unique<Components>();
    m_components->presence = std::make_unique<PresenceMonitor>(database, m_bus);
    m_components->mirror = std::make_unique<SessionMirror>(database);
    m_components->publisher = std::make_unique<PromptPublisher>(database);
    m_components->answers = std::make_unique<AnswerSubscriber>(database, m_sessions, *m_components->publisher);
    // What could not reach the server while it was away goes once it answers again.
    PromptPublisher* publisher = m_components->publisher.get();
    // The raw pointer is good for as long as the lambda can be called: the publisher is also the
    // context of both connections, which end with it.
    const auto serverAnswers = [publisher] {
        if (publisher->owesAnything())
            publisher->retryOwed();
    };
    connect(m_components->mirror.get(), &SessionMirror::reachedServer, publisher, serverAnswers);
    connect(m_components->answers.get(), &AnswerSubscriber::reachedServer, publisher, serverAnswers);
    connect(m_components->answers.get(), &AnswerSubscriber::databaseMissing, this, [this] { makeDatabase(false); });
    makeDatabase(true);
}

void CloudSyncCoordinator::makeDatabase(bool first)
{
    // The exchange sets the flag and tells whether it was set before, so reports of a missing
    // database that come during a request start no second one.
    if (!m_components || std::exchange(m_components->makingDatabase, true))
        return;
    // The coroutine runs on after its task object is dropped; its result is handled inside it.
    [[maybe_unused]] auto task = runMakeDatabase(m_componentsGeneration, first);
}

QCoro::Task<void> CloudSyncCoordinator::runMakeDatabase(quint64 generation, bool first)
{
    // The coordinator can be destroyed while the request is suspended, so this is tested before
    // any member is read. The generation covers a change of account: a request started with 0 that
    // resumes when the member is 1 returns and leaves the new set's flag alone.
    const QPointer<CloudSyncCoordinator> self(this);
    auto ensuring = sync::SyncDatabase(*m_account).ensureZone();
    const auto ensured = co_await ensuring;
    // Another account, or none, since: its own components made their own database.
    if (!self || generation != m_componentsGeneration || !m_components)
        co_return;
    // Cleared before the outcome is looked at, so that after a failure the next report of a
    // missing database can try again.
    m_components->makingDatabase = false;
    if (!ensured)
        qCWarning(lcCloudSync).noquote() << u"CloudSync bootstrap failed: "_s + ensured.error().message;
    if (first) {
        m_components->presence->start();
        m_components->answers->start();
        co_return;
    }
    if (!ensured)
        co_return;
    qCInfo(lcCloudSync).noquote() << u"CloudSync made the missing database"_s;
    // What went for nothing while the database was missing goes again: the presence, every session
    // (the mirror's success brings the publisher's owed prompts along) and the answers.
    m_components->presence->start();
    mirrorAll();
    m_components->answers->pump();
}

// The order matters: publications are stopped, then the old components go, then the generation
// rises, so that a request still under way for the old set recognizes itself as outdated. Changing
// from one account to another emits no availabilityChanged, since isAvailable() is true before and
// after, yet the component pointers are new.
void CloudSyncCoordinator::setAccount(std::optional<sync::SyncAccount> account)
{
    const bool wasAvailable = isAvailable();
    const bool wasEnabled = m_enabled;
    for (auto& [id, observed] : m_observed)
        observed->pendingPublish.stop();
    m_components.reset();
    ++m_componentsGeneration;
    m_account.reset();
    m_enabled = false;
    if (account && account->isConfigured()) {
        m_account = std::move(account);
        m_enabled = storedSwitch();
        createComponents();
    }
    // Emitted once the new state is complete, so a slot that reads it sees the new account. The
    // test after the signals reads the members again because a slot may have changed the switch.
    if (wasAvailable != isAvailable())
        Q_EMIT availabilityChanged(isAvailable());
    if (wasEnabled != m_enabled)
        Q_EMIT enabledChanged(m_enabled);
    if (!m_components || !m_enabled)
        return;
    // As at the start: every session is mirrored, and the signals waiting now are published.
    mirrorAll();
    for (auto& [id, observed] : m_observed)
        if (observed->previous)
            schedulePublish(*observed, *observed->previous);
}

void CloudSyncCoordinator::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    // Only the flag changes here; mirror(), mirrorAll() and handleAttentionChange() read it when
    // they are next called.
    m_enabled = enabled;
    Q_EMIT enabledChanged(enabled);
}

// This and the three accessors below give null while there is no account. A pointer is good only
// until the next setAccount(), so it is fetched anew for each use.
PresenceMonitor* CloudSyncCoordinator::presence() const
{
    return m_components ? m_components->presence.get() : nullptr;
}

SessionMirror* CloudSyncCoordinator::sessionMirror() const
{
    return m_components ? m_components->mirror.get() : nullptr;
}

PromptPublisher* CloudSyncCoordinator::promptPublisher() const
{
    return m_components ? m_components->publisher.get() : nullptr;
}

AnswerSubscriber* CloudSyncCoordinator::answerSubscriber() const
{
    return m_components ? m_components->answers.get() : nullptr;
}

bool CloudSyncCoordinator::isPublishPending(const QUuid& sessionId) const
{
    const auto found = m_observed.find(sessionId);
    return found != m_observed.end() && found->second->pendingPublish.isActive();
}

void CloudSyncCoordinator::resolveOpenPromptsAtQuit(std::chrono::milliseconds limit)
{
    PromptPublisher* publisher = promptPublisher();
    if (!publisher)
        return;
    // The timers are stopped as well, because the event loop below would otherwise let a waiting
    // signal be published during the quit.
    for (auto& [id, observed] : m_observed) {
        observed->pendingPublish.stop();
        observed->pending.reset();
        publisher->resolveSession(id);
    }
    // Those that could not reach the server before get one more try.
    publisher->retryOwed();
    if (!publisher->isBusy())
        return;
    // Nothing runs after the quit that would finish the saves: they are waited for here.
    if (limit.count() > 0) {
        // The saves are coroutines that resume through the event loop, so blocking the thread
        // would keep them from finishing. The loop ends at the first 20 ms poll that finds the
        // publisher idle, or at the limit. A limit of 0 skips the wait and goes straight to the
        // warning.
        QEventLoop loop;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [&loop, publisher] {
            if (!publisher->isBusy())
                loop.quit();
        });
        poll.start(quitPollInterval);
        QTimer::singleShot(limit, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (publisher->isBusy())
        qCWarning(lcCloudSync).nospace() << "the sync server did not answer within the " << limit.count()
                                         << " ms the quit left it: prompts on the phone stay open";
}

void CloudSyncCoordinator::sessionsChanged()
{
    const QList<TerminalSession*> sessions = m_sessions.sessions();
    QList<QUuid> ids;
    for (const TerminalSession* session : sessions)
        ids.append(session->id());
    // The comparison includes the order: going from A, B to B, A drops nothing but mirrors all
    // sessions again.
    if (ids != m_sessionIds) {
        for (const QUuid& id : std::as_const(m_sessionIds)) {
            if (ids.contains(id))
                continue;
            // Erased before the prompts are resolved: this ends the session's timer, so a signal
            // still waiting cannot be published afterwards.
            m_observed.erase(id);
            // Nobody is left to answer the prompts of a closed terminal.
            if (PromptPublisher* publisher = promptPublisher())
                publisher->resolveSession(id);
        }
        m_sessionIds = ids;
        mirrorAll();
    }
    for (TerminalSession* session : sessions)
        if (!m_observed.contains(session->id()))
            observe(*session);
}

void CloudSyncCoordinator::mirrorAll()
{
    if (!m_enabled || !m_components)
        return;
    for (TerminalSession* session : m_sessions.sessions())
        mirror(*session);
}

void CloudSyncCoordinator::mirror(TerminalSession& session)
{
    // Tested here as well as in mirrorAll(), since a debounced call comes later than the change
    // and the switch or the account may be gone by then.
    if (!m_enabled || !m_components)
        return;
    m_components->mirror->upsert(session.id(), session.displayTitle(), statusString(session.status()),
                                 session.previewLines());
}

void CloudSyncCoordinator::observe(TerminalSession& session)
{
    const QUuid id = session.id();
    // The id must not be in the map yet, which sessionsChanged() checks: for a known one emplace()
    // would return the existing entry and the signals would be connected twice. The entry is on
    // the heap, so the references captured below stay valid as the map grows.
    auto& observed = *m_observed.emplace(id, std::make_unique<Observed>()).first->second;
    observed.session = &session;
    observed.pendingPublish.setSingleShot(true);
    observed.pendingPublish.setInterval(publishSuppressionWindow);
    connect(&observed.pendingPublish, &QTimer::timeout, &observed.context, [this, id] {
        const auto found = m_observed.find(id);
        PromptPublisher* publisher = promptPublisher();
        if (found != m_observed.end() && found->second->pending && publisher)
            publisher->publish(*found->second->pending, id);
    });

    // The signals share one debouncer, so a burst ends in one record holding the values read at
    // its end. A title change at 0 ms and a status change at 150 ms give one write at 350 ms.
    const auto changed = [this, &observed] {
        observed.debounce.schedule([this, &observed] {
            if (observed.session)
                mirror(*observed.session);
        });
    };
    connect(&session, &TerminalSession::titleChanged, &observed.context, changed);
    // The phone names the session as its tab does, by the name the user gave it.
    connect(&session, &TerminalSession::customizationChanged, &observed.context, changed);
    connect(&session, &TerminalSession::statusChanged, &observed.context, changed);
    connect(&session, &TerminalSession::previewLinesChanged, &observed.context, changed);
    // A question its program moved on from ended unanswered, as one of a closed session does.
    connect(&session, &TerminalSession::attentionWithdrawn, &observed.context, [this](const QUuid& signalId) {
        if (PromptPublisher* publisher = promptPublisher())
            publisher->resolve(signalId, PromptPublisher::ResolvedBy::sessionEnded);
    });
    connect(&session, &TerminalSession::attentionChanged, &observed.context,
            [this, id] { handleAttentionChange(id); });
    // A session newly followed counts as changed: mirrored after the quiet time, published if it waits.
    changed();
    handleAttentionChange(id);
}

void CloudSyncCoordinator::handleAttentionChange(const QUuid& sessionId)
{
    const auto found = m_observed.find(sessionId);
    if (found == m_observed.end())
        return;
    Observed& observed = *found->second;
    std::optional<AttentionSignal> current =
        observed.session ? observed.session->attentionSignal() : std::optional<AttentionSignal>();
    // Stored before anything else happens, so the next change is compared with this one. A session
    // already destroyed counts as having no signal.
    const std::optional<AttentionSignal> previous = std::exchange(observed.previous, current);
    observed.pendingPublish.stop();
    observed.pending.reset();
    // A signal that comes and goes within the window leaves no trace: after 200 ms the timer is
    // stopped and the publisher knows no prompt to resolve. One that keeps its id but has changed,
    // such as by gaining choices, is not resolved; it waits the window again and publish() updates
    // its prompt.
    if (previous && (!current || previous->id != current->id)) {
        if (PromptPublisher* publisher = promptPublisher())
            publisher->resolve(previous->id);
    }
    if (current && m_enabled && m_components)
        schedulePublish(observed, *current);
}

void CloudSyncCoordinator::schedulePublish(Observed& observed, const AttentionSignal& signal)
{
    observed.pending = signal;
    // Starting a running timer restarts it, so the signal gets the full window from now.
    observed.pendingPublish.start();
}

} // namespace velk
