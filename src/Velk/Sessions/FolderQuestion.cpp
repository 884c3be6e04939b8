#include "FolderQuestion.h"

#include <QStringList>
#include <QThreadPool>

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

bool FolderQuestion::runWithin(const QString& folder, std::function<void()> work)
{
    Stalls& state = stalls();
    struct Run {
        bool done = false;
        bool late = false;
    };
    auto run = std::make_shared<Run>();
    {
        const std::lock_guard lock(state.mutex);
        if (isStalledLocked(state, folder))
            return false;
    }
    // Every thread taken by folders that do not answer: this one is given up on without being
    // counted among them, since a question left waiting in the queue would say nothing of its folder.
    const bool started = questionPool().tryStart([&state, run, folder, work = std::move(work)] {
        work();
        const std::lock_guard lock(state.mutex);
        run->done = true;
        if (run->late)
            state.folders.removeOne(folder);
        state.answered.notify_all();
    });
    if (!started)
        return false;
    std::unique_lock lock(state.mutex);
    if (state.answered.wait_for(lock, answerWithin, [&] { return run->done; }))
        return true;
    run->late = true;
    state.folders.append(folder);
    return false;
}

} // namespace velk
