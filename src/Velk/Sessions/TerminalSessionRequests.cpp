// Questions and pings from the agent tool, answers from any surface, and dismissal.
#include "TerminalSession.h"

#include "Log.h"
#include "ProcInspector.h"
#include "VelkTerminalView.h"

#include <Velk/AgentChannel/AgentReplyError.h>
#include <Velk/AgentChannel/AgentRequestRouter.h>
#include <Velk/AgentChannel/MonitoringPolicyStore.h>
#include <Velk/AgentChannel/RunFolder.h>
#include <Velk/AgentChannel/VelkAskRequest.h>
#include <Velk/Attention/NotificationManager.h>
#include <Velk/Detection/AttentionDetector.h>
#include <Velk/Detection/MenuRows.h>
#include <Velk/RightPane/RightPaneDispatcher.h>
#include <VelkTerm/KeyEncoder.h>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

QString boolText(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

// A menu reading keys takes a choice such as "2" on the key press itself; a carriage return would answer
// the next prompt.
bool isSingleNumber(const QString& answer)
{
    const QList<uint> scalars = answer.toUcs4();
    if (scalars.size() != 1)
        return false;
    const QChar::Category category = QChar::category(scalars.first());
    return category == QChar::Number_DecimalDigit || category == QChar::Number_Letter ||
           category == QChar::Number_Other;
}

// The row of a menu an answer names: one of its options as offered, the number of a numbered row, or
// a row's text without its number ("SQLite" for "2. SQLite").
std::optional<qsizetype> chosenRow(const QString& answer, const QStringList& options)
{
    if (const qsizetype at = options.indexOf(answer); at >= 0)
        return at;
    const QString wanted = answer.trimmed();
    for (qsizetype row = 0; row < options.size(); ++row) {
        const std::optional<QString> number = AttentionDetector::choiceNumber(options.at(row));
        const QString text = number ? options.at(row).mid(number->size() + 2) : options.at(row);
        if ((number && wanted == *number) || (!wanted.isEmpty() && wanted.compare(text, Qt::CaseInsensitive) == 0))
            return row;
    }
    return std::nullopt;
}

QByteArray arrowKeys(qsizetype moves, term::KeyboardModes modes)
{
    const term::TerminalKey arrow = moves < 0 ? term::TerminalKey::up : term::TerminalKey::down;
    return term::KeyEncoder::key(arrow, {}, modes).repeated(std::abs(moves));
}

// What answering types into the program, as the screen shows its menu now. A row of a pointer menu,
// named by its number or its text, is reached by moving the pointer from where it stands, then Enter:
// a number would pick the row under the pointer, or row 1 for the first digit of "11". A radio list
// likewise moves its selection. A program reading whole lines takes nothing before the carriage
// return, a digit included, and an arrow key would land in its line as text: it gets the row's number
// or the text. A single digit goes alone to a program that reads keys one at a time, unless a menu of
// ten rows or more waits for more.
QByteArray typedAnswer(const QString& answer, const QStringList& options, const QStringList& screen,
                       term::KeyboardModes modes, bool readsWholeLines)
{
    if (!readsWholeLines) {
        if (const std::optional<MenuRows::PointerRows> menu = MenuRows::pointerRows(screen)) {
            if (const std::optional<qsizetype> row = chosenRow(answer, menu->options))
                return arrowKeys(*row - menu->selected, modes) + '\r';
        }
    }
    QString typed = answer;
    if (const std::optional<qsizetype> row = chosenRow(answer, options)) {
        const std::optional<QString> number = AttentionDetector::choiceNumber(options.at(*row));
        if (!readsWholeLines && !number) {
            if (const std::optional<qsizetype> selected = MenuRows::radioSelection(screen, options))
                return arrowKeys(*row - *selected, modes) + '\r';
        }
        typed = number.value_or(answer);
    }
    if (typed.isEmpty())
        return QByteArrayLiteral("\r");
    if (isSingleNumber(typed) && !readsWholeLines && options.size() <= 9)
        return typed.toUtf8();
    return (typed + u'\r').toUtf8();
}

} // namespace

void TerminalSession::handleExplicitRequest(const VelkAskRequest& request)
{
    // Printed requests pass the same policy checks as request files, and every refusal is answered.
    AgentRequestRouter(RunFolder(runDirectoryPath()), m_policyStore).handleInBandRequest(*this, request);
}

void TerminalSession::raiseExplicit(const VelkAskRequest& request)
{
    const sync::MonitoringPolicy policy = currentPolicy();
    switch (policy.mode) {
    case sync::MonitoringMode::off:
        qCInfo(lcSessions) << "raiseExplicit: dropped (mode=off)";
        return;
    case sync::MonitoringMode::notifyOnly:
        raiseNotifyOnly(request.question && !request.question->isEmpty()
                            ? *request.question
                            : u"agent has a question — open this terminal to handle it"_s);
        return;
    case sync::MonitoringMode::handleQuestions:
        break;
    }
    if (!policy.cliEnabled) {
        qCInfo(lcSessions) << "raiseExplicit: dropped (handleQuestions, cliEnabled=false)";
        return;
    }
    if (!request.question || request.question->isEmpty())
        return;

    // A question still open from the same terminal can no longer be answered: tell its tool.
    if (m_currentExplicitReqId && *m_currentExplicitReqId != request.id)
        RunFolder(runDirectoryPath()).replyError(AgentReplyError::superseded, *m_currentExplicitReqId);

    AttentionSignal signal;
    signal.id = QUuid::createUuid();
    signal.detectedAt = now();
    signal.kind = request.attentionKind();
    signal.description = *request.question;
    signal.triggerLine = *request.question;
    signal.programContext = request.program;
    signal.question = request.question;
    signal.options = request.options.value_or(QStringList());
    signal.source = AttentionSignal::Source::explicitRequest;

    m_attentionSignal = signal;
    m_needsAttention = true;
    setStatus(SessionStatus::waitingForInput());
    m_attentionRaisedAt = now();
    m_currentExplicitReqId = request.id;
    m_explicitAskedAt = m_attentionRaisedAt.value();
    m_askerCheck.start();
    m_lastDismissedSignal.reset();
    m_lastDismissedAt.reset();
    Q_EMIT attentionChanged();
    NotificationManager::shared().notifyAttention(*this);
}

void TerminalSession::checkAgentQuestionAsker()
{
    if (!m_currentExplicitReqId) {
        m_askerCheck.stop();
        return;
    }
    const std::optional<qint32> pid = askerPid(*m_currentExplicitReqId);
    const bool askerGone = pid && !ProcInspector::isRunning(*pid);
    const bool timedOut = m_explicitAskedAt.msecsTo(now()) >= qint64(agentQuestionTimeLimit * 1000);
    if (!askerGone && !timedOut)
        return;
    qCInfo(lcSessions).noquote() << u"agent question %1 dropped: %2"_s.arg(
        *m_currentExplicitReqId, askerGone ? u"its asker has ended"_s : u"the tool's time limit passed"_s);
    // Nobody waits for a reply any more.
    m_currentExplicitReqId.reset();
    m_askerCheck.stop();
    dismiss();
}

void TerminalSession::raiseNotifyOnly(const QString& message)
{
    AttentionSignal signal;
    signal.id = QUuid::createUuid();
    signal.detectedAt = now();
    signal.kind = AttentionKind::confirmation;
    signal.description = message;
    signal.triggerLine = message;
    signal.source = AttentionSignal::Source::explicitRequest;
    m_attentionSignal = signal;
    m_needsAttention = true;
    setStatus(SessionStatus::waitingForInput());
    m_attentionRaisedAt = now();
    Q_EMIT attentionChanged();
    NotificationManager::shared().notifyAttention(*this);
}

void TerminalSession::setAgentManaged(bool managed)
{
    if (!m_policyStore) {
        qCInfo(lcSessions).noquote() << u"setAgentManaged(%1): no store — no-op"_s.arg(boolText(managed));
        return;
    }
    if (managed)
        m_policyStore->setOverride(m_id, {sync::MonitoringMode::handleQuestions, false, true});
    else
        m_policyStore->removeOverride(m_id);
    m_policyStore->writeModeFile(m_id);
    qCInfo(lcSessions).noquote() << u"setAgentManaged(%1) → store updated for session %2"_s.arg(boolText(managed),
                                                                                             sessionIdText(m_id));
}

void TerminalSession::setMonitoring(bool enabled)
{
    if (!m_policyStore) {
        qCInfo(lcSessions).noquote() << u"setMonitoring(%1): no store — no-op"_s.arg(boolText(enabled));
        if (!enabled && m_needsAttention)
            dismiss();
        return;
    }
    if (enabled) {
        m_policyStore->removeOverride(m_id);
        m_policyStore->writeModeFile(m_id);
    } else {
        m_policyStore->setOverride(m_id, {sync::MonitoringMode::off, false, false});
        m_policyStore->writeModeFile(m_id);
        if (m_needsAttention)
            dismiss();
    }
    qCInfo(lcSessions).noquote() << u"setMonitoring(%1) → store updated for session %2"_s.arg(boolText(enabled),
                                                                                           sessionIdText(m_id));
}

bool TerminalSession::deliverAnswer(const QString& answer)
{
    if (!m_currentExplicitReqId && m_attentionSignal && m_attentionSignal->isPing()) {
        // Whatever a surface offered, a ping asked nothing: typing would land at the shell's prompt.
        qCInfo(lcSessions) << "deliverAnswer: the signal asks nothing, nothing typed";
        endSignal(SignalEnd::answered);
        return true;
    }
    if (m_currentExplicitReqId) {
        qCInfo(lcSessions).noquote() << u"deliverAnswer: %1 chars → answer file"_s.arg(answer.size());
        writeAnswer(answer, *m_currentExplicitReqId);
        m_currentExplicitReqId.reset();
    } else {
        if (!askerStillWaits()) {
            qCInfo(lcSessions) << "deliverAnswer: the program that asked has ended, nothing typed";
            return false;
        }
        term::Terminal& terminal = m_view->terminal();
        const QStringList options = m_attentionSignal ? m_attentionSignal->options : QStringList();
        const QByteArray payload =
            typedAnswer(answer, options, m_view->visibleLines(), terminal.emulator().keyboardModes(),
                        ProcInspector::terminalIsCanonical(terminal.pty().masterDescriptor()));
        qCInfo(lcSessions).noquote() << u"deliverAnswer: %1 chars → PTY payload %2 chars"_s.arg(answer.size()).arg(
            QString::fromUtf8(payload).size());
        // Only an answer the program can read counts as given.
        if (!terminal.send(payload)) {
            qCWarning(lcSessions) << "deliverAnswer: the terminal took nothing, the question stays up";
            return false;
        }
    }
    endSignal(SignalEnd::answered);
    return true;
}

// A program killed a moment ago may not have had its question withdrawn yet: what the kernel says now
// decides, so that its answer is never typed into the shell that took the terminal back.
bool TerminalSession::askerStillWaits()
{
    if (!m_attentionSignal)
        return true;
    withdrawWhatEndedProgramsAsked();
    withdrawWhatNoLongerWaits();
    if (m_attentionSignal && leftByAnEndedProgram(*m_attentionSignal))
        endSignal(SignalEnd::withdrawn);
    return m_attentionSignal.has_value();
}

void TerminalSession::dismiss()
{
    if (m_currentExplicitReqId) {
        // The tool would otherwise wait for an answer that no longer comes.
        RunFolder(runDirectoryPath()).replyError(AgentReplyError::dismissed, *m_currentExplicitReqId);
        m_currentExplicitReqId.reset();
    }
    endSignal(SignalEnd::dismissed);
}

QuestionHistory::State TerminalSession::settledAs(SignalEnd end)
{
    switch (end) {
    case SignalEnd::answered: return QuestionHistory::State::answered;
    case SignalEnd::typed: return QuestionHistory::State::typed;
    case SignalEnd::dismissed: return QuestionHistory::State::dismissed;
    case SignalEnd::withdrawn: return QuestionHistory::State::withdrawn;
    }
    return QuestionHistory::State::dismissed;
}

void TerminalSession::endSignal(SignalEnd end)
{
    if (m_attentionSignal) {
        // Either way the question's line is not a question again while it stands where it is. A
        // withdrawn one is already history there; its place may show something new.
        if (m_attentionSignal->screenLine && end != SignalEnd::withdrawn)
            m_questions.settle(*m_attentionSignal->screenLine, settledAs(end));
        const QString question =
            m_attentionSignal->question ? u'"' + *m_attentionSignal->question + u'"' : u"nil"_s;
        const QString lines = QString::number(m_previewLines.size());
        if (end == SignalEnd::dismissed) {
            // Only a question the user waved away stays quiet when it is asked again; an answered one
            // is raised every time it comes back, and the deferred check goes on at once.
            m_lastDismissedSignal = m_attentionSignal;
            m_lastDismissedAt = now();
            qCInfo(lcSessions).noquote()
                << u"dismissed: question=%1 lines=%2 session=%3"_s.arg(question, lines, sessionIdText(m_id));
        } else if (end == SignalEnd::withdrawn) {
            qCInfo(lcSessions).noquote() << u"withdrawn, the program moved on: question=%1 session=%2"_s.arg(
                question, sessionIdText(m_id));
        } else {
            qCInfo(lcSessions).noquote()
                << u"answered: question=%1 lines=%2 session=%3"_s.arg(question, lines, sessionIdText(m_id));
        }
        // A check still to come, or a model pass under way, would look at the screen of the question
        // that has just ended and raise it again.
        cancelDeferredCheck();
        m_checkPending = false;
        ++m_signalEnds;
    }
    const std::optional<QUuid> withdrawn =
        end == SignalEnd::withdrawn && m_attentionSignal ? std::optional(m_attentionSignal->id) : std::nullopt;
    const bool changed = m_needsAttention || m_attentionSignal || m_attentionRaisedAt;
    m_needsAttention = false;
    m_attentionSignal.reset();
    m_attentionRaisedAt.reset();
    if (m_status == SessionStatus::waitingForInput())
        setStatus(SessionStatus::running());
    if (withdrawn) {
        // Every surface lets the question go; an answer still on its way for it is dropped by the
        // signal's id.
        NotificationManager::shared().withdrawAttention(*this, *withdrawn);
        Q_EMIT attentionWithdrawn(*withdrawn);
    }
    if (changed)
        Q_EMIT attentionChanged();
}

void TerminalSession::startRightPaneRequest(const VelkAskRequest& request)
{
    rightPaneDispatchTask(request, *this);
}

void TerminalSession::bringToFront()
{
    Q_EMIT frontRequested();
}

} // namespace velk
