#include "FolderQuestion.h"

#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace velk {

namespace {

// Each folder that does not answer holds one thread until it does; folders that answer need one
// only for a moment.
constexpr int questionThreads = 32;

// Never destroyed: a thread waiting on a dead mount would hold up the process's end, which ends
// the thread by itself.
QThreadPool& questionPool()
{
    static auto* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(questionThreads);
        return made;
    }();
    return *pool;
}

struct Stalls {
    std::mutex mutex;
    std::condition_variable answered;
    // The folders of questions that ran out of time and still wait, once per question.
    QStringList folders;
};

Stalls& stalls()
{
    static auto* shared = new Stalls;
    return *shared;
}

// One question: whether a thread took it, whether it answered, and whether it was given up on first.
struct Run {
    bool started = false;
    bool done = false;
    bool late = false;
};

// Runs `work` on a question thread, then marks `run` answered (and its folder answering again when
// it was late); false when no thread was free.
std::function<void()> questionTask(Stalls& state, const std::shared_ptr<Run>& run, const QString& folder,
                                   std::function<void()> work)
{
    return [&state, run, folder, work = std::move(work)] {
        {
            const std::lock_guard lock(state.mutex);
            run->started = true;
        }
        work();
        const std::lock_guard lock(state.mutex);
        run->done = true;
        if (run->late)
            state.folders.removeOne(folder);
        state.answered.notify_all();
    };
}

bool startOnPool(Stalls& state, const std::shared_ptr<Run>& run, const QString& folder, std::function<void()> work)
{
    return questionPool().tryStart(questionTask(state, run, folder, std::move(work)));
}

bool isUnder(const QString& folder, const QString& stalled)
{
    return folder == stalled || (folder.startsWith(stalled) && (stalled.endsWith(u'/') || folder[stalled.size()] == u'/'));
}

bool isStalledLocked(const Stalls& state, const QString& folder)
{
    for (const QString& stalled : state.folders) {
        if (isUnder(folder, stalled))
            return true;
    }
    return false;
}

} // namespace

bool FolderQuestion::isStalled(const QString& folder)
{
    Stalls& state = stalls();
    const std::lock_guard lock(state.mutex);
    return isStalledLocked(state, folder);
}

void FolderQuestion::waitForRunningQuestions()
{
    questionPool().waitForDone();
}

bool FolderQuestion::runWithin(const QString& folder, std::function<void()> work)
{
    Stalls& state = stalls();
    auto run = std::make_shared<Run>();
    {
        const std::lock_guard lock(state.mutex);
        if (isStalledLocked(state, folder))
            return false;
    }
    // Every thread taken by folders that do not answer: this one is given up on without being
    // counted among them, since a question left waiting in the queue would say nothing of its folder.
    if (!startOnPool(state, run, folder, std::move(work)))
        return false;
    std::unique_lock lock(state.mutex);
    if (state.answered.wait_for(lock, answerWithin, [&] { return run->done; }))
        return true;
    run->late = true;
    state.folders.append(folder);
    return false;
}

QList<bool> FolderQuestion::runAllWithin(const QStringList& folders, std::vector<std::function<void()>> work)
{
    Stalls& state = stalls();
    std::vector<std::shared_ptr<Run>> runs(size_t(folders.size()));
    {
        const std::lock_guard lock(state.mutex);
        for (qsizetype i = 0; i < folders.size(); ++i)
            if (!isStalledLocked(state, folders[i]))
                runs[size_t(i)] = std::make_shared<Run>();
    }
    // More folders than threads wait their turn, within the same time.
    for (qsizetype i = 0; i < folders.size(); ++i)
        if (const std::shared_ptr<Run>& run = runs[size_t(i)])
            questionPool().start(questionTask(state, run, folders[i], std::move(work[size_t(i)])));
    // One time for all: each folder waits on the same clock, so many folders that do not answer cost
    // no more than one.
    const auto deadline = std::chrono::steady_clock::now() + answerWithin;
    std::unique_lock lock(state.mutex);
    state.answered.wait_until(lock, deadline, [&] {
        return std::all_of(runs.begin(), runs.end(), [](const std::shared_ptr<Run>& run) { return !run || run->done; });
    });
    QList<bool> answered;
    answered.reserve(folders.size());
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const std::shared_ptr<Run>& run = runs[size_t(i)];
        answered.append(run && run->done);
        // Only a question a thread took says its folder does not answer.
        if (run && run->started && !run->done) {
            run->late = true;
            state.folders.append(folders[i]);
        }
    }
    return answered;
}

void FolderQuestion::startLater(const QString& folder, QObject* context, std::function<void()> work,
                                std::function<void()> late, WhenStalled whenStalled)
{
    Stalls& state = stalls();
    auto run = std::make_shared<Run>();
    bool stalled = false;
    {
        const std::lock_guard lock(state.mutex);
        stalled = whenStalled == WhenStalled::giveUp && isStalledLocked(state, folder);
    }
    // Told from the event loop, never from inside the call: the asker is still setting itself up.
    if (stalled) {
        QTimer::singleShot(0, context, std::move(late));
        return;
    }
    // Every thread busy (many files asked at once on a busy machine, or folders that do not answer):
    // nobody waits for the answer, so the question waits its turn instead of being dropped.
    questionPool().start(questionTask(state, run, folder, std::move(work)));
    QTimer::singleShot(answerWithin, context, [&state, run, folder, late = std::move(late)] {
        {
            const std::lock_guard lock(state.mutex);
            if (run->done)
                return;
            // Only a question a thread took says its folder does not answer; one still waiting its
            // turn says nothing of it, and is answered once it has run.
            if (run->started) {
                run->late = true;
                state.folders.append(folder);
            }
        }
        late();
    });
}

} // namespace velk
