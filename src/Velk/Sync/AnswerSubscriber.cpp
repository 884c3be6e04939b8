/*
 * Fetches database changes in rounds and carries each new answer to its terminal, then saves the
 * prompt as resolved. The subscription, the poll timer and start() all lead to pump(), which lets
 * one chain of passes run at a time: runPasses() repeats pass(), which gives answers to handle(),
 * which ends in resolve() where the prompt needs it. An Outcome travels back up the chain and
 * decides whether the change position may move on. These are coroutines, so this object may be
 * deleted at any co_await; a QPointer is checked before members are used again.
 */
#include "AnswerSubscriber.h"

#include "Log.h"
#include "PromptPublisher.h"

#include <Velk/Attention/WaitingSession.h>
#include <Velk/Sessions/SessionStore.h>
#include <Velk/Sessions/TerminalSession.h>
#include <VelkSync/Log.h>
#include <VelkSync/RecordFields.h>
#include <VelkSync/RetryDecision.h>
#include <VelkSync/SyncSubscription.h>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

using ResolvedBy = sync::AttentionPromptRecord::ResolvedBy;

// Tells a failure worth another try from a lasting one. Callers count a lasting one as handled, so
// that a single bad record cannot hold up the answers after it.
bool mayPass(const sync::SyncError& error)
{
    return sync::RetryDecision::from(error).isRetry();
}

} // namespace

AnswerSubscriber::AnswerSubscriber(sync::SyncDatabase database, SessionStore& sessions, PromptPublisher& publisher,
                                   QObject* parent)
    : QObject(parent)
    , m_database(std::move(database))
    , m_sessions(&sessions)
    , m_publisher(&publisher)
    , m_tokens(QString::fromLatin1(tokenKey))
{
    m_subscription = new sync::SyncSubscription(m_database, QString::fromLatin1(sync::AnswerRecord::recordType),
                                                QString::fromLatin1(subscriptionID),
                                                sync::SyncSubscription::Options{.firesOnRecordCreation = true}, this);
    connect(m_subscription, &sync::SyncSubscription::fired, this, &AnswerSubscriber::pump);
    connect(m_subscription, &sync::SyncSubscription::failed, this, &AnswerSubscriber::subscriptionFailed);
    m_poll.setInterval(pollInterval);
    connect(&m_poll, &QTimer::timeout, this, &AnswerSubscriber::pump);
    m_resubscribe.setSingleShot(true);
    // Started by subscriptionFailed() alone, and single-shot: one failure leads to at most one new
    // attempt.
    connect(&m_resubscribe, &QTimer::timeout, m_subscription, &sync::SyncSubscription::start);
}

AnswerSubscriber::~AnswerSubscriber()
{
    // The subscription is a child object, deleted in ~QObject after this class's own members are
    // gone, so it is stopped while they still exist.
    m_subscription->stop();
}

void AnswerSubscriber::start()
{
    m_subscription->start();
    m_poll.start();
    pump();
}

void AnswerSubscriber::subscriptionFailed(const sync::SyncError& error)
{
    qCWarning(lcCloudSync).noquote() << u"AnswerSubscriber bootstrap failed: "_s + error.message;
    // The poll goes on meanwhile.
    const sync::RetryDecision decision = sync::RetryDecision::from(error);
    // The delay is in seconds and the timer takes milliseconds, with a floor of one second: 0.2
    // becomes 1000 and 3.5 becomes 3500. Without a retry the poll alone brings answers in.
    if (decision.isRetry())
        m_resubscribe.start(std::max(1000, int(decision.after() * 1000)));
}

void AnswerSubscriber::pump()
{
    if (m_pumping) {
        // However many calls arrive during a pass, they add up to one further pass.
        m_pumpAgain = true;
        return;
    }
    // The returned task is dropped on purpose: a QCoro coroutine starts at once and runs on
    // without anyone holding its task.
    runPasses();
}

QCoro::Task<void> AnswerSubscriber::runPasses()
{
    const QPointer<AnswerSubscriber> self(this);
    m_pumping = true;
    do {
        // Cleared before the pass, not after, so that a pump() arriving while it runs is not lost.
        m_pumpAgain = false;
        auto passing = pass();
        const Outcome outcome = co_await passing;
        if (!self)
            co_return;
        // A failed pass is not repeated from here by itself; it waits for the next poll or event
        // unless another pump() came in meanwhile.
        if (outcome == Outcome::handled)
            Q_EMIT reachedServer();
    } while (m_pumpAgain);
    m_pumping = false;
}

QCoro::Task<AnswerSubscriber::Outcome> AnswerSubscriber::pass()
{
    const QPointer<AnswerSubscriber> self(this);
    // A copy in the coroutine's own frame, which stays alive if this object is deleted during the
    // fetch.
    const sync::SyncDatabase database = m_database;
    bool moreComing = true;
    while (moreComing) {
        auto fetching = database.fetchChangesRound(m_tokens.load(), roundSize);
        const auto round = co_await fetching;
        if (!self)
            co_return Outcome::tryAgain;
        if (!round) {
            // Drops the position the server no longer accepts. Answers that then turn up again in
            // this run are skipped through m_seenAnswerIds.
            if (round.error().code == sync::SyncError::changeTokenExpired)
                m_tokens.save(std::nullopt);
            if (round.error().code == sync::SyncError::zoneNotFound)
                Q_EMIT databaseMissing();
            qCWarning(lcCloudSync).noquote() << u"AnswerSubscriber pump failed: "_s + round.error().message;
            co_return Outcome::tryAgain;
        }
        for (const sync::SyncRecord& record : round->changed) {
            if (record.recordType != QLatin1StringView(sync::AnswerRecord::recordType))
                continue;
            const auto answer = sync::AnswerRecord::fromSyncRecord(record);
            // An unreadable answer is passed over, and the position later moves past it with the
            // rest of the round.
            if (!answer || m_seenAnswerIds.contains(answer->answerId))
                continue;
            auto handling = handle(*answer);
            const Outcome outcome = co_await handling;
            // Leaves before the position is saved, so the whole round is read again. If the second
            // of three answers fails, the next pass skips the first as seen and resumes at the
            // second.
            if (!self || outcome == Outcome::tryAgain)
                co_return Outcome::tryAgain;
            m_seenAnswerIds.insert(answer->answerId);
        }
        // Saved after the last record of the round, so an interrupted round never counts as read.
        m_tokens.save(round->newToken);
        moreComing = round->moreComing;
    }
    co_return Outcome::handled;
}

// Takes the answer by value, since a reference could dangle once the coroutine is suspended. The
// checks run from the prompt to the session to the signal, and text is typed only after all of
// them.
QCoro::Task<AnswerSubscriber::Outcome> AnswerSubscriber::handle(sync::AnswerRecord answer)
{
    const QPointer<AnswerSubscriber> self(this);
    const sync::SyncDatabase database = m_database;
    auto fetching = database.fetch(QString::fromLatin1(sync::AttentionPromptRecord::recordType),
                                     sync::RecordFields::uuidText(answer.promptId));
    const auto fetched = co_await fetching;
    if (!self)
        co_return Outcome::tryAgain;
    if (!fetched) {
        qCWarning(lcCloudSync).noquote() << u"AnswerSubscriber prompt fetch failed: "_s + fetched.error().message;
        co_return mayPass(fetched.error()) ? Outcome::tryAgain : Outcome::handled;
    }
    const auto prompt = sync::AttentionPromptRecord::fromSyncRecord(*fetched);
    // A prompt already resolved gets no text. This also holds after a restart, when
    // m_seenAnswerIds is empty.
    if (!prompt || prompt->resolvedAt)
        co_return Outcome::handled;

    if (!m_sessions || !m_sessions->session(prompt->sessionId)) {
        auto resolving = resolve(*fetched, ResolvedBy::sessionEnded);
        co_return co_await resolving;
    }
    const std::optional<QUuid> signalId = m_publisher ? m_publisher->signalOf(prompt->promptId) : std::nullopt;
    TerminalSession* session =
        waitingSession(m_sessions, prompt->sessionId, signalId.value_or(QUuid()), u"phone answer"_s);
    // The session exists but no longer waits on this prompt's signal: the answer is dropped and
    // the prompt is not resolved from here.
    if (!session)
        co_return Outcome::handled;
    // The answer resolves the prompt as the phone's: the signal going away must not resolve it again.
    m_publisher->release(*signalId);
    // Looked up before the delivery and used only to choose the log line below.
    const bool asksNothing = !session->currentExplicitReqId() && session->attentionSignal()->isPing();
    const bool delivered = session->deliverAnswer(answer.text);
    // Said with the application's tag, as the other surfaces say what they answered.
    if (!delivered) {
        // Nothing can be typed there any more: the phone is told the terminal has ended.
        qCInfo(sync::lcSync).noquote() << u"phone answer → not delivered: the terminal of %1 took nothing"_s.arg(session->title());
        auto ending = resolve(*fetched, ResolvedBy::sessionEnded);
        co_return co_await ending;
    }
    if (asksNothing)
        qCInfo(sync::lcSync).noquote() << u"phone answer → nothing typed: %1 was not asked anything"_s.arg(session->title());
    else
        qCInfo(sync::lcSync).noquote()
            << u"phone answer → answered %1 chars on %2"_s.arg(QString::number(answer.text.size()), session->title());
    auto resolving = resolve(*fetched, ResolvedBy::ios);
    co_await resolving;
    // Typed already: whatever the resolution did, the answer is not taken up again.
    co_return Outcome::handled;
}

// Builds the resolved record from the fetched one and saves it. The outcome depends on the save
// alone, so it is right even when this object is gone by then; only the warning needs it alive.
QCoro::Task<AnswerSubscriber::Outcome> AnswerSubscriber::resolve(sync::SyncRecord prompt, ResolvedBy by)
{
    const QPointer<AnswerSubscriber> self(this);
    const sync::SyncDatabase database = m_database;
    auto saving = database.save(PromptPublisher::resolvedRecord(std::move(prompt), by));
    const auto saved = co_await saving;
    if (saved)
        co_return Outcome::handled;
    if (self)
        qCWarning(lcCloudSync).noquote() << u"AnswerSubscriber resolve failed: "_s + saved.error().message;
    co_return mayPass(saved.error()) ? Outcome::tryAgain : Outcome::handled;
}

} // namespace velk
