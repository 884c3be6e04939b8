/*
 * Posts a desktop notification for a terminal's attention signal and carries what the user does
 * with it back to that terminal. Posting has two asynchronous steps: post asks for the server's
 * capabilities, then send builds the notification, and its callback records the id the server
 * gave. m_notificationOfSession leads from session to id, m_posted from id to session and signal;
 * actions, replies and closings with an id unknown to m_posted are ignored. Updates and
 * withdrawals that arrive while a notification is being sent are noted by signal id and settled in
 * that callback.
 */
#include "NotificationManager.h"

#include "Log.h"
#include "NotificationCategory.h"
#include "NotificationContent.h"
#include "WaitingSession.h"

#include <Platform/DesktopNotifier.h>
#include <Velk/Sessions/SessionStore.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Windows/WindowSessionModel.h>
#include <Velk/Windows/WindowStore.h>

#include <QDir>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// The name of Velk's desktop entry and icon, so the server can show and group its notifications.
constexpr auto desktopEntry = "velk"_L1;
constexpr auto appName = "Velk"_L1;
// A notification stays until the user removes it or the next one of its terminal replaces it.
constexpr int keepUntilRemoved = 0;
constexpr uchar normalUrgency = 1;

// Not owned. The destructor does not reset it, so whoever installs a manager must call
// setShared(nullptr) before destroying it.
NotificationManager* installed = nullptr;

QString boolText(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

// Anything but yes and confirm becomes "n", so callers must first check the key with
// isAnswerAction, as handleAction does.
QString answerWord(const QString& actionKey)
{
    return actionKey == NotificationAction::yes || actionKey == NotificationAction::confirm ? u"y"_s : u"n"_s;
}

bool isAnswerAction(const QString& actionKey)
{
    return actionKey == NotificationAction::yes || actionKey == NotificationAction::confirm ||
           actionKey == NotificationAction::no || actionKey == NotificationAction::cancel;
}

} // namespace

NotificationManager::NotificationManager(platform::DesktopNotifier* notifier, SessionStore* sessions,
                                         WindowStore* windows, RaiseWindow raiseWindow, QObject* parent)
    : QObject(parent)
    , m_notifier(notifier)
    , m_sessions(sessions)
    , m_windows(windows ? *windows : WindowStore::shared())
    , m_raiseWindow(std::move(raiseWindow))
{
    // Without a notifier nothing is connected, and the other methods test m_notifier before they
    // use it.
    if (!notifier)
        return;
    connect(notifier, &platform::DesktopNotifier::actionInvoked, this, &NotificationManager::handleAction);
    connect(notifier, &platform::DesktopNotifier::replied, this, &NotificationManager::handleReply);
    connect(notifier, &platform::DesktopNotifier::closed, this, &NotificationManager::handleClosed);
    // Tokens for unknown ids are dropped, because no handler would ever take them out of the hash
    // again.
    connect(notifier, &platform::DesktopNotifier::activationToken, this, [this](uint id, const QString& token) {
        if (m_posted.contains(id))
            m_activationTokens.insert(id, token);
    });
}

NotificationManager::~NotificationManager() = default;

NotificationManager& NotificationManager::shared()
{
    // Built on first use and without a notifier, so callers of shared need no null check.
    static NotificationManager withoutService;
    return installed ? *installed : withoutService;
}

void NotificationManager::setShared(NotificationManager* manager)
{
    installed = manager;
}

void NotificationManager::notifyAttention(TerminalSession& session)
{
    const bool hasSignal = session.attentionSignal().has_value();
    if (!m_notifier || !hasSignal) {
        qCInfo(lcAttention).noquote()
            << u"notifyAttention skipped — center=%1 signal=%2"_s.arg(boolText(!m_notifier.isNull()), boolText(hasSignal));
        return;
    }
    // There is no permission to ask for first: without a server the post fails and says so.
    post(session);
}

void NotificationManager::post(TerminalSession& session)
{
    if (!m_notifier || !session.attentionSignal())
        return;
    QPointer<NotificationManager> self(this);
    QPointer<TerminalSession> target(&session);
    // The answer may come after the manager or the session is gone, hence the guarded pointers.
    // Just the signal's id is kept, and send reads the signal afresh, so choices that arrive in
    // the meantime are already in the notification.
    m_notifier->capabilities([self, target, signalId = session.attentionSignal()->id](const QStringList& capabilities) {
        if (self && target)
            self->send(*target, signalId, capabilities);
    });
}

void NotificationManager::send(TerminalSession& session, const QUuid& signalId, const QStringList& capabilities)
{
    // Answered while the server was asked what it can show: nothing to tell any more. A question asked
    // since has a post of its own.
    const std::optional<AttentionSignal> signal = session.attentionSignal();
    if (!m_notifier || !signal || signal->id != signalId)
        return;
    const NotificationContent content =
        composeContent(session.displayTitle(), session.workingDirectory(), *signal, QDir::homePath());
    const NotificationCategory category = categoryFor(*signal);
    const bool inlineReply = capabilities.contains(u"inline-reply"_s);

    platform::DesktopNotification notification;
    notification.appName = appName;
    notification.appIcon = desktopEntry;
    // The value 0 asks the server for a new notification; a known id makes it replace that one in
    // place.
    notification.replacesId = m_notificationOfSession.value(session.id(), 0);
    notification.summary = content.title;
    // There is no subtitle: the body states the question, and adds the hint only when it is news.
    notification.body = desktopBody(content, *signal);
    // A server that reads markup would take a "<" in the question for a tag, so "a < b" is sent as
    // "a &lt; b".
    if (capabilities.contains(u"body-markup"_s))
        notification.body = notification.body.toHtmlEscaped();
    notification.actions = notificationActions(category, inlineReply);
    notification.hints.insert(u"desktop-entry"_s, QString(desktopEntry));
    notification.hints.insert(u"urgency"_s, QVariant::fromValue(normalUrgency));
    // The same question shown again with what it now offers does not ring a second time.
    const bool sameQuestion = m_posted.value(notification.replacesId).signalId == signal->id;
    if (capabilities.contains(u"sound"_s) && !sameQuestion)
        notification.hints.insert(u"sound-name"_s, u"message-new-instant"_s);
    if (category == NotificationCategory::input && inlineReply) {
        notification.hints.insert(u"x-kde-reply-placeholder-text"_s, u"type reply…"_s);
        notification.hints.insert(u"x-kde-reply-submit-button-text"_s, u"Send"_s);
    }
    notification.expireTimeout = keepUntilRemoved;

    const Posted posted{session.id(), signal->id};
    // Set before notify is called, so that the callback finds the entry to remove however soon it
    // runs. Until then updateAttention and withdrawAttention see the signal as under way.
    m_posting.insert(signal->id);
    QPointer<NotificationManager> self(this);
    QPointer<TerminalSession> target(&session);
    m_notifier->notify(notification, [self, target, posted, title = content.title](std::optional<uint> id,
                                                                                   const QString& error) {
        if (!self)
            return;
        self->m_posting.remove(posted.signalId);
        // Both notes about the signal are cleared on failure too, so nothing is left behind for a
        // notification that never appeared.
        const bool updated = self->m_updatedSignals.remove(posted.signalId);
        if (!id) {
            self->m_withdrawnSignals.remove(posted.signalId);
            qCWarning(lcAttention).noquote() << u"notification post failed: "_s + error;
            return;
        }
        const uint previous = self->m_notificationOfSession.value(posted.sessionId, 0);
        // The server may give a new id instead of reusing the old one. The old record goes, so a
        // late action on that notification is ignored.
        if (previous != 0 && previous != *id)
            self->m_posted.remove(previous);
        self->m_notificationOfSession.insert(posted.sessionId, *id);
        self->m_posted.insert(*id, posted);
        // A replacement can keep its id. An action taken on the earlier content would otherwise
        // make the user's later dismissal look like the close that follows an action.
        self->m_acted.remove(*id);
        qCInfo(lcAttention).noquote() << u"posted notification for "_s + title;
        // Answered, dismissed or withdrawn while it was on its way: it asks what nobody waits on.
        const bool stillAsked = target && target->attentionSignal() && target->attentionSignal()->id == posted.signalId;
        // The removal stands first in the condition so that it runs in both cases and the
        // withdrawn note is cleared even when the question has already ended.
        if ((self->m_withdrawnSignals.remove(posted.signalId) || !stillAsked) && self->m_notifier) {
            qCInfo(lcAttention).noquote() << u"notification taken back, its question has ended: "_s + title;
            // Forgetting the id here lets the terminal's next question start a notification of its
            // own. The m_posted record stays until the server reports the close.
            self->m_notificationOfSession.remove(posted.sessionId);
            self->m_notifier->close(*id);
            return;
        }
        // The id is recorded by now, so updateAttention finds this notification and posts it again
        // with the changed signal.
        if (updated && self->m_sessions)
            if (TerminalSession* session = self->m_sessions->session(posted.sessionId))
                self->updateAttention(*session);
    });
}

std::optional<QUuid> NotificationManager::signalOf(uint notificationId) const
{
    const auto posted = m_posted.constFind(notificationId);
    return posted == m_posted.constEnd() ? std::nullopt : std::optional(posted->signalId);
}

void NotificationManager::updateAttention(TerminalSession& session)
{
    const std::optional<AttentionSignal>& signal = session.attentionSignal();
    if (!m_notifier || !signal)
        return;
    // While the server has not given an id there is nothing to replace, so the change is noted for
    // send's callback. Before send has run the signal is not in m_posting either, but then send
    // will read the changed signal itself.
    if (m_posting.contains(signal->id)) {
        m_updatedSignals.insert(signal->id);
        return;
    }
    // Only the notification of this very signal is replaced; none is posted where none went out.
    const auto posted = m_posted.constFind(m_notificationOfSession.value(session.id(), 0));
    if (posted == m_posted.constEnd() || posted->signalId != signal->id)
        return;
    post(session);
}

void NotificationManager::withdrawAttention(const TerminalSession& session, const QUuid& signalId)
{
    if (!m_notifier)
        return;
    const uint id = m_notificationOfSession.value(session.id(), 0);
    const auto posted = m_posted.constFind(id);
    // The signal is compared as well as the session, so a late withdrawal of an older question
    // cannot close the notification of a newer one.
    if (id != 0 && posted != m_posted.constEnd() && posted->signalId == signalId) {
        qCInfo(lcAttention).noquote() << u"notification withdrawn for "_s + session.title();
        // The next question of the terminal is a notification of its own, not one that replaces this.
        m_notificationOfSession.remove(session.id());
        m_notifier->close(id);
        return;
    }
    // The notification has no id to close yet; send's callback takes it back once it has one. A
    // signal that ended before send ran needs no note, since send checks it again.
    if (m_posting.contains(signalId))
        m_withdrawnSignals.insert(signalId);
}

bool NotificationManager::hasCenter() const
{
    return m_notifier && m_notifier->serverAvailable();
}

NotificationAuthorization NotificationManager::authorizationStatus() const
{
    return m_notifier && m_notifier->serverAvailable() ? NotificationAuthorization::authorized
                                                       : NotificationAuthorization::denied;
}

// Calls done exactly once and before returning, with false when there is no notifier or no server.
// The callback must not be empty.
void NotificationManager::requestAuthorization(std::function<void(bool)> done)
{
    if (!m_notifier) {
        qCInfo(lcAttention) << "notifications disabled — no session bus";
        done(false);
        return;
    }
    const bool granted = authorizationStatus() == NotificationAuthorization::authorized;
    qCInfo(lcAttention).noquote() << u"notification server available="_s + boolText(granted);
    if (granted)
        registerCategories();
    done(granted);
}

void NotificationManager::registerCategoriesIfAuthorized()
{
    if (!m_notifier) {
        qCInfo(lcAttention) << "notifications disabled — no session bus";
        return;
    }
    if (authorizationStatus() == NotificationAuthorization::authorized)
        registerCategories();
}

void NotificationManager::registerCategories()
{
    // The actions a notification carries follow from what the server can show, asked here once.
    if (m_notifier)
        m_notifier->capabilities([](const QStringList&) {});
    qCInfo(lcAttention) << "notification categories registered";
}

void NotificationManager::focusWindow(const std::optional<QUuid>& sessionId, const QString& activationToken)
{
    WindowSessionModel* model = nullptr;
    if (sessionId) {
        // A session can be held by several windows; the first one is used.
        const QList<WindowSessionModel*> holding = m_windows.windowModels(*sessionId);
        if (!holding.isEmpty())
            model = holding.first();
    }
    if (model) {
        model->showTriageCard(*sessionId);
    } else {
        // Reached without a session id or when no window holds the session. If there is no active
        // window either, nothing is raised.
        model = m_windows.activeWindowModel();
        if (!model)
            return;
        model->setViewMode(ViewMode::triage());
    }
    if (m_raiseWindow)
        m_raiseWindow(model->id(), activationToken);
}

void NotificationManager::handleAction(uint id, const QString& actionKey)
{
    // The server broadcasts the actions of every application's notifications.
    const auto found = m_posted.constFind(id);
    if (found == m_posted.constEnd())
        return;
    // Copied because answering or focusing may change m_posted, which would make the iterator
    // invalid.
    const Posted posted = *found;
    // Noted before the answer goes out, so that a close arriving as a result is not taken for a
    // dismissal.
    m_acted.insert(id);
    // Taken out for answer buttons too, though focusWindow alone uses it, so that an old token is
    // not kept for a later click.
    const QString activationToken = m_activationTokens.take(id);
    // A key other than the four answers, such as "default" for a click on the notification, opens
    // the terminal's card.
    if (isAnswerAction(actionKey))
        answer(posted, actionKey, answerWord(actionKey));
    else
        focusWindow(posted.sessionId, activationToken);
}

void NotificationManager::handleReply(uint id, const QString& text)
{
    const auto found = m_posted.constFind(id);
    if (found == m_posted.constEnd())
        return;
    const Posted posted = *found;
    m_acted.insert(id);
    // White space around the reply is dropped, so a reply of nothing but blanks is passed on as an
    // empty text.
    answer(posted, u"reply"_s, text.trimmed());
}

void NotificationManager::handleClosed(uint id, uint reason)
{
    const auto found = m_posted.constFind(id);
    if (found == m_posted.constEnd())
        return;
    const Posted posted = *found;
    // Worked out before the cleanup below, which removes the id from m_acted.
    const bool dismissedByUser = reason == platform::DesktopNotifier::closedByUser && !m_acted.contains(id);
    m_posted.erase(found);
    m_acted.remove(id);
    m_activationTokens.remove(id);
    // The session may have a newer notification by now; its entry must survive the closing of the
    // older one.
    if (m_notificationOfSession.value(posted.sessionId) == id)
        m_notificationOfSession.remove(posted.sessionId);
    // A close for another reason, or one that follows an action, leaves the session waiting.
    if (!dismissedByUser)
        return;
    // The session is looked up again, so a dismissal cannot end a question asked after this
    // notification.
    if (TerminalSession* session = waitingSession(posted, u"dismiss"_s))
        session->dismiss();
}

TerminalSession* NotificationManager::waitingSession(const Posted& posted, const QString& actionKey) const
{
    return velk::waitingSession(m_sessions, posted.sessionId, posted.signalId, u"action '%1'"_s.arg(actionKey));
}

void NotificationManager::answer(const Posted& posted, const QString& actionKey, const QString& text)
{
    TerminalSession* session = waitingSession(posted, actionKey);
    if (!session)
        return;
    // Read before deliverAnswer, since delivering may end the signal. It changes just the log
    // line: the text is handed over either way.
    const bool asksNothing = !session->currentExplicitReqId() && session->attentionSignal()->isPing();
    // A typed reply may be a secret: only its length is logged.
    if (!session->deliverAnswer(text))
        qCInfo(lcAttention).noquote()
            << u"action '%1' → not delivered: the terminal of %2 took nothing"_s.arg(actionKey, session->title());
    else if (asksNothing)
        qCInfo(lcAttention).noquote()
            << u"action '%1' → nothing typed: %2 was not asked anything"_s.arg(actionKey, session->title());
    else if (actionKey == u"reply"_s)
        qCInfo(lcAttention).noquote()
            << u"action 'reply' → answered %1 chars on %2"_s.arg(QString::number(text.size()), session->title());
    else
        qCInfo(lcAttention).noquote()
            << u"action '%1' → answered '%2' on %3"_s.arg(actionKey, text, session->title());
}

} // namespace velk
