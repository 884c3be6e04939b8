// Watching the screen: every changed snapshot goes through the rule table at once; when it finds
// nothing it may raise, one deferred check 1.5 s later asks the language model (or the
// trailing-prompt heuristic) about the newest lines. Every find goes through raise(), which applies
// the policy and the suppressions. A question that is up ends as soon as the program moves on from
// it, and the screen is then looked at again for what the program waits on now.
#include "TerminalSession.h"

#include "FrontSession.h"
#include "Log.h"
#include "ProcInspector.h"
#include "QuestionMatch.h"
#include "VelkTerminalView.h"

#include <Velk/AgentChannel/MonitoringPolicyStore.h>
#include <Velk/Attention/NotificationManager.h>
#include <Velk/Detection/AttentionDetector.h>
#include <Velk/Detection/LLMPreference.h>
#include <Velk/Detection/LocalLLM.h>
#include <Velk/Detection/MenuRows.h>

#include <QGuiApplication>

#include <algorithm>
#include <utility>

#include <QCoro/QCoroTask>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int modelLines = 12;
// A program that asked is given about two seconds to come to its read (a start-up, a short task first).
constexpr int holdRetries = 20;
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

// The timer's wait until the user's last key is a whole typing window old.
std::chrono::milliseconds untilTheTypingIsOver(double typedAgo)
{
    return std::chrono::milliseconds(qint64((TerminalSession::userInputSuppressionWindow - typedAgo) * 1000) + 1);
}

double secondsSince(const std::optional<QDateTime>& then, const QDateTime& now)
{
    return then ? static_cast<double>(then->msecsTo(now)) / 1000.0 : std::numeric_limits<double>::infinity();
}

QStringList lastLines(const QStringList& lines, int count)
{
    return lines.size() <= count ? lines : lines.mid(lines.size() - count);
}

// The lowest of the lines that shows the model's question, its box's borders aside.
std::optional<qsizetype> questionRow(const QList<ScreenSnapshot::Line>& lines, const QString& question)
{
    for (qsizetype row = lines.size() - 1; row >= 0; --row) {
        if (AttentionDetector::withoutBorders(lines.at(row).text).contains(question, Qt::CaseInsensitive))
            return row;
    }
    return std::nullopt;
}

// A rule's find as the question of its line: where the line stands, and its text without a box's borders.
AttentionSignal placed(const AttentionDetector::Found& found, const QuestionHistory::Region& region,
                       const QuestionHistory& questions)
{
    AttentionSignal signal = found.signal;
    signal.screenLine = region.lines.at(found.lineIndex).number;
    if (const std::optional<QString> asked = questions.askedAt(*signal.screenLine)) {
        if (signal.question == AttentionDetector::withoutBorders(signal.triggerLine))
            signal.question = AttentionDetector::withoutBorders(*asked);
        signal.triggerLine = *asked;
    }
    signal.triggerLine = AttentionDetector::withoutBorders(signal.triggerLine);
    return signal;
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

void TerminalSession::processSnapshot(const ScreenSnapshot& snapshot)
{
    if (snapshot == m_previousSnapshot)
        return;
    m_previousSnapshot = snapshot;
    m_questions.follow(snapshot, [this](const QuestionHistory::WentOn& question) { return stillWaits(question); },
                       currentAsker().group);
    withdrawWhatEndedProgramsAsked();
    // The first screen since the shell showed its prompt shows it (also with the cursor hidden or on a
    // full-screen program's screen, as a program that was killed left them); a wipe since then numbered
    // the lines anew.
    if (const std::optional<PromptPlace> prompt = std::exchange(m_promptPlace, std::nullopt);
        prompt && snapshot.alternate == prompt->alternate && snapshot.erasures == prompt->erasures &&
        (!snapshot.cursorLine || *snapshot.cursorLine >= prompt->line))
        m_questions.shellPromptAt(prompt->line, prompt->leftBelow);
    // An erased question drawn again soon is the same question; one that stays away has been gone past.
    if (!m_questions.raisedIsErased())
        m_redrawWait.stop();
    else if (!m_redrawWait.isActive())
        m_redrawWait.start();
    withdrawWhatNoLongerWaits();
    m_holdRetry.stop();
    if (holdTheQuestionAtTheCursor(snapshot)) {
        m_holdRetriesLeft = holdRetries;
        m_holdRetry.start();
    }
    const QStringList lines = lastLines(snapshot.texts(), maxPreviewLines);
    // Only the cursor moved, or the same text took other line numbers: nothing new to show.
    if (lines != m_previewLines) {
        m_previewLines = lines;
        m_lastContentChangeAt = now();
        Q_EMIT previewLinesChanged(lines);
    }
    examineScreen();
}

// The program that asked has ended or left the foreground (the shell showed its prompt since, or
// another process group holds the terminal): it waits on nothing, however its screen still looks.
void TerminalSession::withdrawWhatEndedProgramsAsked()
{
    const QuestionHistory::Asker current = currentAsker();
    m_questions.withdrawAskedBy([&current](const QuestionHistory::Asker& asker) {
        return asker.prompts != current.prompts || (asker.group != 0 && asker.group != current.group);
    });
}

// Its line changed or went away, or the program went on past it: nobody is asked that any more. Drawn
// again at another place by its program, it is the same question, asked there now.
void TerminalSession::withdrawWhatNoLongerWaits()
{
    if (!m_attentionSignal || !m_attentionSignal->screenLine ||
        m_attentionSignal->source == AttentionSignal::Source::explicitRequest)
        return;
    if (const std::optional<qint64> raised = m_questions.raisedLine())
        m_attentionSignal->screenLine = raised;
    else
        endSignal(SignalEnd::withdrawn);
}

void TerminalSession::giveUpOnRedraw()
{
    m_questions.forgetErased();
    withdrawWhatNoLongerWaits();
    examineScreen();
}

void TerminalSession::examineScreen()
{
    const sync::MonitoringPolicy policy = currentPolicy();
    if (policy.mode == sync::MonitoringMode::off)
        return;
    if (!policy.llmEnabled || m_currentExplicitReqId) {
        cancelDeferredCheck();
        return;
    }
    if (secondsSince(m_lastUserInputAt, now()) >= userInputSuppressionWindow) {
        reopenWhatWaitsAgain();
        const QuestionHistory::Region region = m_questions.region();
        if (const auto found = m_detector->find(region.texts(), region.settled)) {
            // A match held back must not hide a question below it from the deferred check.
            if (raise(placed(*found, region, m_questions)) != RaiseOutcome::refused ||
                found->lineIndex == region.lines.size() - 1) {
                cancelDeferredCheck();
                return;
            }
        }
        if (raiseWhatWaitsAwayFromItsPlace() != RaiseOutcome::refused) {
            cancelDeferredCheck();
            return;
        }
    }
    if (keptInBackground()) {
        cancelDeferredCheck();
        // A question asked right after the command was typed (a log tail or a watcher started with it keeps
        // the tab in the background) is looked for once the typing is over, even if the screen never
        // changes again.
        if (const double typedAgo = secondsSince(m_lastUserInputAt, now()); typedAgo < userInputSuppressionWindow)
            m_typingWindowEnd.start(untilTheTypingIsOver(typedAgo));
        return;
    }
    m_checkPending = true;
    if (m_idleCheckBusy)
        return;
    m_idleCheckBusy = true;
    m_deferredCheck.start(deferredCheckDelay);
}

void TerminalSession::lookOnceTheTypingIsOver()
{
    if (!m_started || m_terminated)
        return;
    if (const double typedAgo = secondsSince(m_lastUserInputAt, now()); typedAgo < userInputSuppressionWindow) {
        m_typingWindowEnd.start(untilTheTypingIsOver(typedAgo));
        return;
    }
    examineScreen();
}

void TerminalSession::cancelDeferredCheck()
{
    m_deferredCheck.stop();
    m_idleCheckBusy = false;
}

void TerminalSession::runDeferredCheck()
{
    const QDateTime current = now();
    const double typedAgo = secondsSince(m_lastUserInputAt, current);
    const double dismissedAgo = secondsSince(m_lastDismissedAt, current);
    if (m_checkPending && (typedAgo < userInputSuppressionWindow || dismissedAgo < deferredDetectionPostDismissCooldown)) {
        // The prompt that follows a command just typed is looked at once the typing window is over, and
        // one that came while a dismissal holds the check back once the pause is over, even when the
        // screen does not change again.
        const double wait = std::max(userInputSuppressionWindow - typedAgo, deferredDetectionPostDismissCooldown - dismissedAgo);
        const auto untilHoldEnds = std::chrono::milliseconds(qint64(wait * 1000) + 1);
        m_deferredCheck.start(std::min(untilHoldEnds, deferredCheckDelay));
        return;
    }
    const bool pending = std::exchange(m_checkPending, false);
    reopenWhatWaitsAgain();
    // The newest screen, as the history reads it now.
    const QuestionHistory::Region region = m_questions.region();
    if (!pending || region.lines.isEmpty()) {
        m_idleCheckBusy = false;
        return;
    }
    // The rule pass was skipped for lines that came while the user typed. A match held back leaves
    // the lines below it to the heuristic or the model.
    if (const auto found = m_detector->find(region.texts(), region.settled)) {
        if (raise(placed(*found, region, m_questions)) != RaiseOutcome::refused || found->lineIndex == region.lines.size() - 1) {
            m_idleCheckBusy = false;
            return;
        }
    }
    if (raiseWhatWaitsAwayFromItsPlace() != RaiseOutcome::refused) {
        m_idleCheckBusy = false;
        return;
    }
    // A program waits on its last line: when that line was answered or dismissed, nothing new is asked.
    if (region.settled.last()) {
        m_idleCheckBusy = false;
        return;
    }
    // The program still waits where its question is up (a status line above it ticked): whatever the
    // model or the heuristic says about that line, the question is up already.
    if (m_attentionSignal && m_questions.raisedLine() == region.lines.last().number) {
        m_idleCheckBusy = false;
        return;
    }
    LocalLLM& model = LocalLLM::shared();
    if (model.isChosenBackendAvailable() || (!model.isChosenBackendOnDevice() && model.isOnDeviceModelAvailable())) {
        detectWithLLM(region);
        return;
    }
    if (!raiseWhatTheHeuristicFinds(region))
        awaitModel();
    m_idleCheckBusy = false;
}

bool TerminalSession::raiseWhatTheHeuristicFinds(const QuestionHistory::Region& region)
{
    const bool readsLines = ProcInspector::terminalIsCanonical(m_view->terminal().pty().masterDescriptor());
    auto found = m_detector->findTrailingPrompt(region.texts(), readsLines);
    if (!found)
        return false;
    // A pointer menu's question stands above its rows: that line is where it is asked.
    found->signal.screenLine = region.lines.at(found->lineIndex).number;
    raise(found->signal);
    return true;
}

// The chosen model failed the request about the screen though its server may still answer: the screen is
// judged meanwhile as without a model, now, as the deferred check would have judged it, its hold-backs
// applying.
void TerminalSession::judgeWithoutTheModel()
{
    const QDateTime current = now();
    if (secondsSince(m_lastUserInputAt, current) < userInputSuppressionWindow ||
        secondsSince(m_lastDismissedAt, current) < deferredDetectionPostDismissCooldown)
        return;
    const QuestionHistory::Region region = m_questions.region();
    if (region.lines.isEmpty() || region.settled.last())
        return;
    raiseWhatTheHeuristicFinds(region);
}

// A question raised by the rule table or the heuristic (while the model failed, or before it was asked)
// that still stands where the verdict was judged is the one the verdict speaks of, unless the model
// found its question lower down: raised already, it is not raised again.
bool TerminalSession::raisedWithoutTheModel(const QList<ScreenSnapshot::Line>& judged, const QString& question) const
{
    const std::optional<qint64> raisedLine = m_questions.raisedLine();
    if (!m_attentionSignal || !raisedLine || m_attentionSignal->source == AttentionSignal::Source::llm ||
        m_attentionSignal->source == AttentionSignal::Source::explicitRequest ||
        std::none_of(judged.begin(), judged.end(),
                     [&raisedLine](const ScreenSnapshot::Line& line) { return line.number == *raisedLine; }))
        return false;
    const std::optional<qsizetype> asked = question.isEmpty() ? std::nullopt : questionRow(judged, question);
    return !asked || judged.at(*asked).number <= *raisedLine;
}

// The model could not be asked about this screen (its server failed or is marked unreachable, or no
// backend serves): once the chosen backend can answer, the screen is judged then, without waiting
// for it to change or for the user to visit the tab.
void TerminalSession::awaitModel()
{
    m_unjudgedByModel = true;
    if (m_followsModelRecovery)
        return;
    m_followsModelRecovery = true;
    connect(&LocalLLM::shared(), &LocalLLM::chosenBackendBecameAvailable, this, &TerminalSession::judgeWhatWentUnjudged);
}

void TerminalSession::judgeWhatWentUnjudged()
{
    if (!std::exchange(m_unjudgedByModel, false) || !m_started || m_terminated)
        return;
    judgeNow();
}

// The screen has waited already: the deferred check runs at once, its hold-backs still applying.
void TerminalSession::judgeNow()
{
    const sync::MonitoringPolicy policy = currentPolicy();
    if (policy.mode == sync::MonitoringMode::off || !policy.llmEnabled || m_currentExplicitReqId || keptInBackground())
        return;
    m_checkPending = true;
    if (m_idleCheckBusy)
        return;
    m_idleCheckBusy = true;
    m_deferredCheck.start(0);
}

// A role seen while its job held the terminal stops keeping the tab's questions from the deferred check
// as soon as another process group holds it (the job ended or was stopped): the kernel knows that long
// before the role, which outlives its last sighting, ends.
bool TerminalSession::keptInBackground() const
{
    if (m_pin == SessionPin::auto_ && m_detectedRole && m_roleJobGroup != 0 && currentAsker().group != m_roleJobGroup)
        return false;
    return isBackground();
}

// A tab in the background had no deferred check, and a question drawn there since (right after its log
// tail or watcher ended) may never change the screen again: it is judged now, as in any tab in front.
void TerminalSession::judgeWhenBackgroundEnds(bool wasBackground)
{
    if (wasBackground && !keptInBackground() && m_started && !m_terminated)
        judgeNow();
}

// Whether the model's verdict on the judged lines still says what the screen shows now. It speaks of
// the rows from its question down to the line the program waits on: those unchanged at their places,
// the verdict stands, whatever else changed (a ticking status line, the cursor). A verdict whose
// question is not found among the judged rows (a model that words the question itself, or gives none)
// speaks of the row where the program waits: the cursor's (the lowest row written at or above it, as the
// judged lines end there), or, while the cursor is hidden, the rows the model was shown. A row that
// changes above the cursor's, a status line right above the prompt too, leaves such a verdict standing.
bool TerminalSession::verdictStands(const QList<ScreenSnapshot::Line>& judged,
                                    const std::optional<AttentionDetectionResult>& result) const
{
    if (m_questions.region().lines == judged)
        return true;
    if (!result || judged.isEmpty())
        return false;
    const QString question = AttentionDetector::withoutBorders(result->question).trimmed();
    const std::optional<qsizetype> asked = question.isEmpty() ? std::nullopt : questionRow(judged, question);
    const bool cursorHidden = !m_previousSnapshot.cursorLine;
    const qsizetype shownToTheModel = std::max<qsizetype>(0, judged.size() - modelLines);
    const qsizetype askedRow = asked.value_or(-1);
    const qsizetype top = asked ? askedRow : cursorHidden ? shownToTheModel : judged.size() - 1;
    const QList<ScreenSnapshot::Line>& shown = m_previousSnapshot.lines;
    const auto changedInPlace = [&shown](const ScreenSnapshot::Line& line) {
        return std::any_of(shown.begin(), shown.end(),
                           [&line](const ScreenSnapshot::Line& now) { return now.number == line.number; });
    };
    bool ticked = false;
    for (qsizetype row = top; row < judged.size(); ++row) {
        const ScreenSnapshot::Line& line = judged.at(row);
        if (std::find(shown.begin(), shown.end(), line) != shown.end())
            continue;
        // Without a cursor, the program waits on no row of its own: one row that ticks in place (a spinner,
        // a clock below the prompt) among those the verdict speaks of leaves it standing, its question's
        // own row aside.
        if (!cursorHidden || ticked || row == askedRow || !changedInPlace(line))
            return false;
        ticked = true;
    }
    return true;
}

void TerminalSession::detectWithLLM(const QuestionHistory::Region& region)
{
    const QStringList lines = region.texts();
    const QStringList window = lastLines(lines, modelLines);
    const qint64 lastLine = region.lines.last().number;
    qCInfo(lcSessions).noquote() << u"LLM detectAttention call s=%1 bottom=\"%2\""_s.arg(
        sessionIdText(m_id), lastLines(window, bottomLines).join(u" | "_s));
    LocalLLM& model = LocalLLM::shared();
    const std::shared_ptr<LLMBackend> backend = model.effectiveBackend();
    const bool chosen = backend == model.backend();
    modelPass(this, lines, backend,
              [this, lastLine, judged = region.lines, signalEnds = m_signalEnds, backend, chosen](
                  const std::optional<AttentionDetectionResult>& result, const QStringList& taken) {
                  m_idleCheckBusy = false;
                  // A changed screen waits its turn at the usual pace, never sent again at once.
                  const auto nextCheckAtPace = [this] {
                      if (!m_checkPending)
                          return;
                      m_idleCheckBusy = true;
                      m_deferredCheck.start(deferredCheckDelay);
                  };
                  // The chosen server failed the request: nothing was judged by the model.
                  if (!result && chosen && !backend->isAvailable()) {
                      awaitModel();
                      judgeWithoutTheModel();
                      nextCheckAtPace();
                      return;
                  }
                  m_unjudgedByModel = false;
                  if (signalEnds != m_signalEnds)
                      return;
                  if (!verdictStands(judged, result)) {
                      qCInfo(lcSessions) << "LLM result dropped: the screen changed while the model judged it";
                      nextCheckAtPace();
                      return;
                  }
                  if (!result) {
                      qCInfo(lcSessions) << "LLM result: no prompt";
                      return;
                  }
                  qCInfo(lcSessions).noquote()
                      << u"LLM result: kind=%1 question=\"%2\""_s.arg(kindName(result->kind), result->question);
                  if (raisedWithoutTheModel(judged, AttentionDetector::withoutBorders(result->question).trimmed())) {
                      qCInfo(lcSessions) << "LLM result: the question is up already";
                      return;
                  }
                  const bool withReason = LLMPreference::shared().debugDetectReason() && result->reason &&
                                          !result->reason->isEmpty();
                  if (withReason)
                      qCInfo(lcSessions).noquote() << u"LLM reason: "_s + *result->reason;
                  AttentionSignal signal;
                  signal.id = QUuid::createUuid();
                  signal.detectedAt = now();
                  signal.kind = result->kind;
                  const QString question = AttentionDetector::withoutBorders(result->question);
                  if (!question.isEmpty())
                      signal.question = question;
                  signal.description = signal.question.value_or(u"Waiting for input"_s);
                  signal.triggerLine = taken.isEmpty() ? QString() : AttentionDetector::withoutBorders(taken.last());
                  signal.screenLine = lastLine;
                  if (result->programContext && !result->programContext->isEmpty())
                      signal.programContext = result->programContext;
                  // A menu on the screen is offered as the program takes it (its numbers, its rows); the
                  // model's wording of the choices only where the screen shows none. A pointer menu's
                  // rows count wherever its question is, descriptions between them, while keys are read
                  // one at a time.
                  const qsizetype asked = question.isEmpty() ? judged.size() - 1
                                                             : questionRow(judged, question).value_or(judged.size() - 1);
                  QStringList menu = MenuRows::around(taken, asked);
                  const int pty = m_view->terminal().pty().masterDescriptor();
                  if (const std::optional<MenuRows::PointerRows> rows =
                          menu.isEmpty() && !ProcInspector::terminalIsCanonical(pty) ? MenuRows::pointerRows(taken)
                                                                                     : std::nullopt)
                      menu = rows->options;
                  signal.options = menu.isEmpty() ? result->options : menu;
                  if (withReason)
                      signal.debugReason = result->reason;
                  signal.source = AttentionSignal::Source::llm;
                  raise(signal);
              });
}

void TerminalSession::lookAgain()
{
    if (!m_started || m_terminated || isUserLookingAtThis())
        return;
    examineScreen();
}

bool TerminalSession::isUserLookingAtThis() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive && FrontSession::activeSession() == this;
}

TerminalSession::RaiseOutcome TerminalSession::raise(const AttentionSignal& signal)
{
    const sync::MonitoringPolicy policy = currentPolicy();
    if (policy.mode == sync::MonitoringMode::off || !policy.llmEnabled || m_currentExplicitReqId)
        return RaiseOutcome::refused;
    if (isUserLookingAtThis())
        return RaiseOutcome::refused;
    if (leftByAnEndedProgram(signal))
        return RaiseOutcome::refused;
    // A question answered or dismissed at this place stays settled while it stands there.
    if (signal.screenLine && m_questions.isSettled(*signal.screenLine))
        return RaiseOutcome::refused;
    const QDateTime current = now();
    // The program asks where it waits: a question written below the one that is up, still
    // unanswered, is the one it waits on now (a progress line or an echoed command raised first).
    const std::optional<qint64> raisedLine = m_questions.raisedLine();
    const bool lowerThanTheRaisedOne = m_attentionSignal && signal.screenLine &&
                                       m_attentionSignal->source != AttentionSignal::Source::explicitRequest &&
                                       (!raisedLine || *signal.screenLine > *raisedLine);
    if (!lowerThanTheRaisedOne) {
        const bool alreadyUp = m_attentionSignal && ((signal.screenLine && signal.screenLine == raisedLine) ||
                                                     (m_attentionSignal->kind == signal.kind &&
                                                      m_attentionSignal->triggerLine == signal.triggerLine));
        if (alreadyUp) {
            if (signal.screenLine && signal.screenLine == raisedLine)
                addOptions(signal.options);
            return RaiseOutcome::alreadyUp;
        }
        if (secondsSince(m_attentionRaisedAt, current) < raiseThrottle)
            return RaiseOutcome::refused;
    }
    if (m_lastDismissedSignal && m_lastDismissedSignal->question && signal.question &&
        QuestionMatch::matches(*m_lastDismissedSignal->question, *signal.question) &&
        secondsSince(m_lastDismissedAt, current) < dismissThrottle) {
        if (signal.screenLine)
            m_questions.hold(*signal.screenLine, currentAsker());
        return RaiseOutcome::refused;
    }
    m_attentionSignal = signal;
    if (signal.screenLine)
        m_questions.raise(*signal.screenLine, currentAsker());
    m_needsAttention = true;
    setStatus(SessionStatus::waitingForInput());
    m_attentionRaisedAt = current;
    Q_EMIT attentionChanged();
    NotificationManager::shared().notifyAttention(*this);
    return RaiseOutcome::raised;
}

// The shell waits for a command at its own line editor: a question on another line (a box a killed
// program left) is asked by no program.
bool TerminalSession::leftByAnEndedProgram(const AttentionSignal& signal) const
{
    const term::Pty& pty = m_view->terminal().pty();
    if (m_launchCommand || !signal.screenLine || !pty.isRunning())
        return false;
    qint64 editorLine = 0;
    {
        const term::Emulator& screen = m_view->emulator();
        const auto held = screen.hold();
        editorLine = (screen.firstScreenLine() + screen.cursorRow()).value;
    }
    return *signal.screenLine != editorLine &&
           ProcInspector::shellAwaitsCommand(pty.masterDescriptor(), pty.processId(), m_shellProgram);
}

// The question that is up, found again with choices it did not have (a menu written after the line
// that asks): the same question, now with its choices, on every surface that shows it.
void TerminalSession::addOptions(const QStringList& options)
{
    if (m_attentionSignal->source == AttentionSignal::Source::explicitRequest ||
        std::all_of(options.begin(), options.end(),
                    [this](const QString& option) { return m_attentionSignal->options.contains(option); }))
        return;
    m_attentionSignal->options = options;
    Q_EMIT attentionChanged();
    NotificationManager::shared().updateAttention(*this);
}

void TerminalSession::handleUserInput()
{
    m_lastUserInputAt = now();
    m_questions.typedInto();
    // A key typed into the program is the user's answer to what it asked.
    if (m_needsAttention && (!m_attentionSignal || m_attentionSignal->source != AttentionSignal::Source::explicitRequest))
        endSignal(SignalEnd::typed);
}

QuestionHistory::Asker TerminalSession::currentAsker() const
{
    const term::Pty& pty = m_view->terminal().pty();
    return {pty.isRunning() ? ProcInspector::foregroundGroup(pty.masterDescriptor()) : 0, m_shellPrompts};
}

// The program wrote after a question that is open. It waits there still while the program that asked
// is in the foreground and the shell has not shown its prompt since, the line it waits on now asks
// nothing of its own, and either the screen still asks that question (its options came in a later
// write, a status line ticks below it) or the kernel shows the program reading the terminal (a
// background job printed on its line or below it). Text after the
// question on its own line is never the screen still asking: the shell's prompt after a read ran out
// leaves the question's words in place.
bool TerminalSession::stillWaits(const QuestionHistory::WentOn& question) const
{
    if (question.asker.prompts != m_shellPrompts)
        return false;
    const term::Pty& pty = m_view->terminal().pty();
    if (!pty.isRunning() || ProcInspector::foregroundGroup(pty.masterDescriptor()) != question.asker.group)
        return false;
    // Output scrolled it away or wrote over it: a program that reads whole lines and is still blocked
    // reading has not had its answer (typing would have ended the question). A program that reads key
    // by key reads all the time, so only its screen tells.
    if (question.gone)
        return ProcInspector::terminalIsCanonical(pty.masterDescriptor()) &&
               ProcInspector::foregroundReadsTerminal(pty.masterDescriptor());
    if (!question.onItsLine) {
        const QuestionHistory::Region region = m_questions.region();
        // The line the program waits on now, below the question, asks something of its own.
        QStringList below;
        for (const ScreenSnapshot::Line& line : region.lines) {
            if (line.number > question.line)
                below.append(line.text);
        }
        if (!below.isEmpty() && m_detector->detectTrailingPrompt(below))
            return false;
        if (const auto found = m_detector->find(region.texts(), region.settled)) {
            const qint64 asked = region.lines.at(found->lineIndex).number;
            if (asked == question.line)
                return true;
            // A question below it is what the program waits on now.
            if (asked > question.line)
                return false;
        }
    }
    return ProcInspector::foregroundReadsTerminal(pty.masterDescriptor());
}

// Ctrl+Z is no answer: the program stops and the shell takes the terminal back, which withdraws the
// question. One the user watched, never raised, is held as found, so that it is withdrawn then too
// rather than found later on the screen of a stopped program.
void TerminalSession::handleSuspendTyped(qint64 line)
{
    m_lastUserInputAt = now();
    m_questions.hold(line, currentAsker());
}

// A program the shell brought back to the foreground (fg) that reads the terminal again waits at the
// question it left: that question is open again, to be found as if just asked.
void TerminalSession::reopenWhatWaitsAgain()
{
    const term::Pty& pty = m_view->terminal().pty();
    if (!pty.isRunning())
        return;
    const QuestionHistory::Asker asker = currentAsker();
    // The shell's own reads (a read typed at its prompt) are never suspended and brought back.
    if (asker.group == 0 || asker.group == pty.processId() || !m_questions.mayBeWaitedOnAgain(asker))
        return;
    if (ProcInspector::foregroundReadsTerminal(pty.masterDescriptor()))
        m_questions.reopen(asker);
}

// A program that reads whole lines, blocked reading the terminal with its cursor at the end of a line
// that asks (as the rule table or the heuristic reads it), waits on that line. It is found now, though it
// may not be raised yet (the user has just typed, or watches this terminal): output that buries it or
// goes on after it before then leaves it where the screen will not find it again. Gives whether the line asks but nothing reads it as a line
// yet: the program may still be on its way to its read.
bool TerminalSession::holdTheQuestionAtTheCursor(const ScreenSnapshot& snapshot)
{
    if (!snapshot.cursorLine || snapshot.lines.isEmpty() || snapshot.lines.last().number != *snapshot.cursorLine)
        return false;
    const qint64 line = *snapshot.cursorLine;
    const QString asked = snapshot.lines.last().text;
    if (m_questions.raisedLine() == line || m_questions.isSettled(line) ||
        (!m_detector->find({asked}) && !m_detector->detectTrailingPrompt({asked})))
        return false;
    const term::Pty& pty = m_view->terminal().pty();
    if (!pty.isRunning())
        return false;
    if (ProcInspector::terminalIsCanonical(pty.masterDescriptor()) &&
        ProcInspector::foregroundReadsTerminal(pty.masterDescriptor())) {
        m_questions.hold(line, currentAsker());
        return false;
    }
    return true;
}

// The screen has not changed since the question came to stand at the cursor.
void TerminalSession::holdOnceItReads()
{
    if (--m_holdRetriesLeft <= 0 || m_terminated || !holdTheQuestionAtTheCursor(m_previousSnapshot))
        m_holdRetry.stop();
}

// Held where its program waited, it is raised as it was asked once it may be.
TerminalSession::RaiseOutcome TerminalSession::raiseWhatWaitsAwayFromItsPlace()
{
    const std::optional<QuestionHistory::Held> held = m_questions.heldAwayFromItsPlace();
    if (!held)
        return RaiseOutcome::refused;
    std::optional<AttentionSignal> signal;
    if (const auto found = m_detector->find({held->asked}))
        signal = found->signal;
    else
        signal = m_detector->detectTrailingPrompt({held->asked});
    if (!signal)
        return RaiseOutcome::refused;
    signal->screenLine = held->line;
    signal->triggerLine = AttentionDetector::withoutBorders(held->asked);
    return raise(*signal);
}

void TerminalSession::handleLineSubmitted(qint64 line, const QString& text)
{
    m_questions.settle(line, QuestionHistory::State::typed, text, m_view->emulator().screenErasures());
}

} // namespace velk
