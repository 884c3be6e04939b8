/*
 * Alternates waiting and describing with a single-shot timer: start waits a time taken from the
 * seed, then describe either shows a fixed word or asks the backend. The next wait is set only
 * after that, so one run asks one question at a time. stop raises m_generation, which makes an
 * answer still under way drop out.
 */
#include "OrbActivityLoop.h"
#include "OrbPlacement.h"

#include <Velk/Detection/LocalLLM.h>
#include <Velk/Sessions/TerminalSession.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace velk {

OrbActivityLoop::OrbActivityLoop(TerminalSession& session, double seed, BackendSource backend, QObject* parent)
    : QObject(parent)
    , m_session(&session)
    , m_seed(seed)
    , m_backend(backend ? std::move(backend) : BackendSource([] { return LocalLLM::shared().effectiveBackend(); }))
{
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, &OrbActivityLoop::describe);
}

std::chrono::milliseconds OrbActivityLoop::firstWait(double seed)
{
    // Gives 1 s up to just under 7 s: seed 1.73 waits 2.73 s, and 6.92 wraps round to 1.92 s.
    return std::chrono::milliseconds(qRound64((std::abs(std::fmod(seed, 6.0)) + 1) * 1000));
}

void OrbActivityLoop::start()
{
    if (m_running)
        return;
    m_running = true;
    m_wait.start(firstWait(m_seed));
}

void OrbActivityLoop::stop()
{
    m_running = false;
    ++m_generation;
    m_wait.stop();
}

void OrbActivityLoop::describe()
{
    if (!m_running || !m_session)
        return;
    const double idle = OrbPlacement::quietSeconds(m_session->lastContentChangeAt(), TerminalSession::now());
    if (idle > restingAfter) {
        show(u"Resting"_s);
        scheduleNext();
        return;
    }
    [[maybe_unused]] auto task = ask(m_generation);
}

QCoro::Task<void> OrbActivityLoop::ask(int generation)
{
    const QPointer<OrbActivityLoop> self(this);
    const QStringList& lines = m_session->previewLines();
    const QString text = lines.mid(std::max<qsizetype>(0, lines.size() - describedLines)).join(u'\n');
    const std::shared_ptr<LLMBackend> backend = m_backend();
    std::optional<QString> answer;
    if (backend)
        answer = co_await backend->describeActivity(text);
    // The loop may have been destroyed during the await, so self is tested before any member is
    // read.
    if (!self || generation != m_generation)
        co_return;
    // Without an answer the previous description and its time stay as they are, and the next wait
    // is still set.
    if (answer)
        show(*answer);
    scheduleNext();
}

void OrbActivityLoop::show(const QString& description)
{
    m_activityDescription = description;
    m_descriptionShownAt = TerminalSession::now();
    Q_EMIT descriptionChanged();
}

void OrbActivityLoop::scheduleNext()
{
    m_wait.start(interval);
}

} // namespace velk
