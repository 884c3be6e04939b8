// Watching the screen: every changed snapshot goes through the rule table at once; when it finds
// nothing, one deferred check 1.5 s later asks the language model (or the trailing-prompt
// heuristic) about the newest lines. Every find goes through raise(), which applies the policy and
// the suppressions.
#include "TerminalSession.h"

#include "FrontSession.h"
#include "Log.h"
#include "QuestionMatch.h"
#include "VelkTerminalView.h"

#include <Velk/AgentChannel/MonitoringPolicyStore.h>
#include <Velk/Attention/NotificationManager.h>
#include <Velk/Detection/AttentionDetector.h>
#include <Velk/Detection/LLMPreference.h>
#include <Velk/Detection/LocalLLM.h>

#include <QGuiApplication>

#include <algorithm>

#include <QCoro/QCoroTask>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int modelLines = 12;
constexpr int bottomLines = 3;

QString kindName(AttentionKind kind)
{
    switch (kind) {
    case AttentionKind::yesNo: return u"yesNo"_s;
    case AttentionKind::password: return u"password"_s;
    case AttentionKind::confirmation: return u"confirmation"_s;
    case AttentionKind::interactiveMenu: return u"interactiveMenu"_s;
    case AttentionKind::generalInput: return u"generalInput"_s;
    case AttentionKind::processError: return u"processError"_s;
    }
    return {};
}

double secondsSince(const std::optional<QDateTime>& then, const QDateTime& now)
{
    return then ? static_cast<double>(then->msecsTo(now)) / 1000.0 : std::numeric_limits<double>::infinity();
}

QStringList lastLines(const QStringList& lines, int count)
{
    return lines.size() <= count ? lines : lines.mid(lines.size() - count);
}

// Runs the model pass for one deferred check and then lets the next check start.
QCoro::Task<> modelPass(QPointer<TerminalSession> session, QStringList lines, std::shared_ptr<LLMBackend> backend,
                        std::function<void(const std::optional<AttentionDetectionResult>&, const QStringList&)> done)
{
    const QString prompt = lastLines(lines, modelLines).join(u'\n');
    const std::optional<AttentionDetectionResult> result = co_await backend->detectAttention(prompt);
    if (session)
        done(result, lines);
}

} // namespace

sync::MonitoringPolicy TerminalSession::currentPolicy() const
{
    return m_policyStore ? m_policyStore->policy(m_id) : sync::MonitoringPolicy::defaultPolicy;
}

void TerminalSession::processSnapshot(const QStringList& snapshot)
{
    const QStringList lines = lastLines(snapshot, maxPreviewLines);
    if (lines == m_previousSnapshot)
        return;
    m_previousSnapshot = lines;
    m_previewLines = lines;
    m_lastContentChangeAt = now();
    Q_EMIT previewLinesChanged(lines);

    const sync::MonitoringPolicy policy = currentPolicy();
    if (policy.mode == sync::MonitoringMode::off)
        return;
    if (!policy.llmEnabled || m_currentExplicitReqId) {
        cancelDeferredCheck();
        return;
    }
    if (m_dismissedLineSet) {
        const QSet<QString> current(lines.begin(), lines.end());
        const qsizetype difference = (current - *m_dismissedLineSet).size() + (*m_dismissedLineSet - current).size();
        if (difference > dismissedSetTolerance) {
            qCInfo(lcSessions).noquote() << u"post-dismiss filter cleared (set diff %1 > tolerance)"_s.arg(difference);
            m_dismissedLineSet.reset();
        } else {
            qCInfo(lcSessions).noquote() << u"detection skipped (post-dismiss, set diff %1)"_s.arg(difference);
            cancelDeferredCheck();
            return;
        }
    }
    if (secondsSince(m_lastUserInputAt, now()) >= userInputSuppressionWindow) {
        if (const auto signal = m_detector->detect(lines)) {
            cancelDeferredCheck();
            raise(*signal);
            return;
        }
    }
    if (isBackground()) {
        cancelDeferredCheck();
        return;
    }
    m_pendingLines = lines;
    if (m_idleCheckBusy)
        return;
    m_idleCheckBusy = true;
    m_deferredCheck.start(deferredCheckDelay);
}

void TerminalSession::cancelDeferredCheck()
{
    m_deferredCheck.stop();
    m_idleCheckBusy = false;
}

void TerminalSession::runDeferredCheck()
{
    const double typedAgo = secondsSince(m_lastUserInputAt, now());
    if (typedAgo < userInputSuppressionWindow && m_pendingLines && !m_pendingLines->isEmpty()) {
        // The prompt that follows a command just typed is looked at once the typing window is over,
        // even when the screen does not change again.
        const auto untilWindowEnds = std::chrono::milliseconds(qint64((userInputSuppressionWindow - typedAgo) * 1000) + 1);
        m_deferredCheck.start(std::min(untilWindowEnds, deferredCheckDelay));
        return;
    }
    const QStringList lines = m_pendingLines.value_or(QStringList());
    m_pendingLines.reset();
    if (lines.isEmpty() || typedAgo < userInputSuppressionWindow ||
        secondsSince(m_lastDismissedAt, now()) < deferredDetectionPostDismissCooldown) {
        m_idleCheckBusy = false;
        return;
    }
    // The rule pass was skipped for lines that came while the user typed.
    if (const auto signal = m_detector->detect(lines)) {
        m_idleCheckBusy = false;
        raise(*signal);
        return;
    }
    LocalLLM& model = LocalLLM::shared();
    if (model.isChosenBackendAvailable() || (!model.isChosenBackendOnDevice() && model.isOnDeviceModelAvailable())) {
        detectWithLLM(lines);
        return;
    }
    if (const auto signal = m_detector->detectTrailingPrompt(lines))
        raise(*signal);
    m_idleCheckBusy = false;
}

void TerminalSession::detectWithLLM(const QStringList& lines)
{
    const QStringList window = lastLines(lines, modelLines);
    qCInfo(lcSessions).noquote() << u"LLM detectAttention call s=%1 bottom=\"%2\""_s.arg(
        sessionIdText(m_id), lastLines(window, bottomLines).join(u" | "_s));
    modelPass(this, lines, LocalLLM::shared().effectiveBackend(),
              [this, signalEnds = m_signalEnds](const std::optional<AttentionDetectionResult>& result,
                                                const QStringList& taken) {
                  m_idleCheckBusy = false;
                  if (signalEnds != m_signalEnds)
                      return;
                  if (!result) {
                      qCInfo(lcSessions) << "LLM result: no prompt";
                      return;
                  }
                  qCInfo(lcSessions).noquote()
                      << u"LLM result: kind=%1 question=\"%2\""_s.arg(kindName(result->kind), result->question);
                  const bool withReason = LLMPreference::shared().debugDetectReason() && result->reason &&
                                          !result->reason->isEmpty();
                  if (withReason)
                      qCInfo(lcSessions).noquote() << u"LLM reason: "_s + *result->reason;
                  AttentionSignal signal;
                  signal.id = QUuid::createUuid();
                  signal.detectedAt = now();
                  signal.kind = result->kind;
                  if (!result->question.isEmpty())
                      signal.question = result->question;
                  signal.description = signal.question.value_or(u"Waiting for input"_s);
                  signal.triggerLine = taken.isEmpty() ? QString() : taken.last();
                  if (result->programContext && !result->programContext->isEmpty())
                      signal.programContext = result->programContext;
                  signal.options = result->options;
                  if (withReason)
                      signal.debugReason = result->reason;
                  signal.source = AttentionSignal::Source::llm;
                  raise(signal);
              });
}

bool TerminalSession::isUserLookingAtThis() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive && FrontSession::activeSession() == this;
}

// The line of an answered question stays on the screen, the reply echoed after it, until the program's
// output pushes it out. Only the same question printed anew is a new question: without the reply, and
// as the last line, where the program waits.
bool TerminalSession::isAnsweredLine(const QString& line) const
{
    if (!m_answeredLine)
        return false;
    const QString answered = m_answeredLine->trimmed();
    const QString candidate = line.trimmed();
    if (answered.isEmpty() || !candidate.startsWith(answered))
        return false;
    const auto last = std::find_if(m_previewLines.rbegin(), m_previewLines.rend(),
                                   [](const QString& shown) { return !shown.trimmed().isEmpty(); });
    const bool waitsOnIt = last != m_previewLines.rend() && last->trimmed() == candidate;
    return candidate != answered || !waitsOnIt;
}

void TerminalSession::raise(const AttentionSignal& signal)
{
    const sync::MonitoringPolicy policy = currentPolicy();
    if (policy.mode == sync::MonitoringMode::off || !policy.llmEnabled || m_currentExplicitReqId)
        return;
    if (isUserLookingAtThis() || isAnsweredLine(signal.triggerLine))
        return;
    const QDateTime current = now();
    if (secondsSince(m_attentionRaisedAt, current) < raiseThrottle)
        return;
    if (m_attentionSignal && m_attentionSignal->kind == signal.kind && m_attentionSignal->triggerLine == signal.triggerLine)
        return;
    if (m_lastDismissedSignal && m_lastDismissedSignal->question && signal.question &&
        QuestionMatch::matches(*m_lastDismissedSignal->question, *signal.question) &&
        secondsSince(m_lastDismissedAt, current) < dismissThrottle)
        return;
    m_attentionSignal = signal;
    m_answeredLine.reset();
    m_needsAttention = true;
    setStatus(SessionStatus::waitingForInput());
    m_attentionRaisedAt = current;
    Q_EMIT attentionChanged();
    NotificationManager::shared().notifyAttention(*this);
}

void TerminalSession::handleUserInput()
{
    m_lastUserInputAt = now();
    m_dismissedLineSet.reset();
    // A key typed into the program is the user's answer to what it asked.
    if (m_needsAttention && (!m_attentionSignal || m_attentionSignal->source != AttentionSignal::Source::explicitRequest))
        endSignal(SignalEnd::answered);
}

} // namespace velk
