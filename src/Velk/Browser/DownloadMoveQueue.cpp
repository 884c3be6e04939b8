#include "DownloadMoveQueue.h"

#include "DownloadItem.h"
#include "DownloadMoveWatch.h"

#include <Velk/Sessions/FolderQuestion.h>

#include <deque>
#include <mutex>
#include <thread>

namespace velk {

namespace {

// Often enough that a copy's bytes run smoothly and a folder that stopped answering shows soon.
constexpr std::chrono::milliseconds lookEvery{100};

} // namespace

struct DownloadMoveQueue::Shared {
    struct Job {
        quint64 id = 0;
        QString written;
        QString name;
        std::shared_ptr<DownloadMoveWatch> watch;
    };

    std::function<QString()> folder;
    std::mutex mutex;
    std::deque<Job> jobs;
    // Whether a thread is taking jobs.
    bool running = false;
    // The queue while it lives: outcomes go to it. Once it is gone no move begins and outcomes are
    // dropped; a move it waits on in the kernel ends whenever the folder lets it.
    DownloadMoveQueue* queue = nullptr;

    // Takes the jobs one after the other until there are none; any thread but the GUI thread.
    static void run(const std::shared_ptr<Shared>& shared)
    {
        for (;;) {
            Job job;
            {
                const std::lock_guard lock(shared->mutex);
                if (shared->jobs.empty() || !shared->queue) {
                    shared->running = false;
                    return;
                }
                job = std::move(shared->jobs.front());
                shared->jobs.pop_front();
            }
            const DownloadMove::Outcome outcome = DownloadMove::moveInto(job.written, shared->folder(), job.name, *job.watch);
            const std::lock_guard lock(shared->mutex);
            if (DownloadMoveQueue* queue = shared->queue)
                QMetaObject::invokeMethod(
                    queue, [queue, id = job.id, outcome] { queue->moved(id, outcome); }, Qt::QueuedConnection);
        }
    }
};

DownloadMoveQueue::DownloadMoveQueue(std::function<QString()> folder, QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->folder = std::move(folder);
    m_shared->queue = this;
    m_look.setInterval(lookEvery);
    connect(&m_look, &QTimer::timeout, this, &DownloadMoveQueue::showMoves);
}

DownloadMoveQueue::~DownloadMoveQueue()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->queue = nullptr;
    m_shared->jobs.clear();
}

void DownloadMoveQueue::move(DownloadItem& item, const QString& written, const QString& name, qint64 size, Done done)
{
    const quint64 id = ++m_lastId;
    auto watch = std::make_shared<DownloadMoveWatch>();
    m_order.append(id);
    m_waiting.insert(id, Waiting{&item, watch, size, std::move(done)});
    bool start = false;
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->jobs.push_back(Shared::Job{id, written, name, watch});
        start = !std::exchange(m_shared->running, true);
    }
    // Never joined: a move waiting on a mount that stopped answering must not hold up the quit.
    if (start)
        std::thread(&Shared::run, m_shared).detach();
    showMoves();
    m_look.start();
}

void DownloadMoveQueue::moved(quint64 id, const DownloadMove::Outcome& outcome)
{
    const Waiting waiting = m_waiting.take(id);
    m_order.removeOne(id);
    if (waiting.item) {
        waiting.done(outcome);
        waiting.item->setMoving(std::nullopt);
    }
    showMoves();
}

void DownloadMoveQueue::showMoves()
{
    const auto now = DownloadMoveWatch::Clock::now();
    // A move waiting on a folder that does not answer holds every move after it too.
    bool answers = true;
    for (const quint64 id : std::as_const(m_order)) {
        const Waiting& waiting = *m_waiting.constFind(id);
        const auto since = waiting.watch->waitingSince();
        if (since && now - *since >= FolderQuestion::answerWithin)
            answers = false;
        if (waiting.item)
            waiting.item->setMoving(DownloadItem::Moving{answers, waiting.watch->copiedBytes(), waiting.size});
    }
    if (m_order.isEmpty())
        m_look.stop();
}

} // namespace velk
