#pragma once

#include <VelkSupport/AfterFinished.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velk {

// Asks the file system about a user's folder or a file in it (does it exist, where does it really lead,
// which repository holds it, what does the file say) on behalf of the GUI thread. A folder on a network
// or FUSE mount whose server stopped answering makes any such question wait in the kernel until the
// server comes back, so the question runs on a thread of its own and its asker waits for it no longer
// than `answerWithin`, or not at all.
// While a question that ran out of time is still waiting, the folder and everything under it count as
// not answering and later questions about them give up at once, rather than each waiting again and
// each taking another thread. Thread-safe.
class FolderQuestion {
public:
    static constexpr std::chrono::milliseconds answerWithin{500};

    FolderQuestion() = delete;

    // What `question` (run once, on another thread) answered about `folder`, or nothing when it did
    // not answer in time.
    template <class T, class Question>
    static std::optional<T> ask(const QString& folder, Question question)
    {
        auto answer = std::make_shared<std::optional<T>>();
        if (!runWithin(folder, [answer, question = std::move(question)] { *answer = question(); }))
            return std::nullopt;
        return std::move(*answer);
    }

    // What `question` (run with each folder, all at once, on other threads) answered about each of
    // `folders`, in their order, or nothing for those that did not answer within one `answerWithin`.
    // A folder named twice is asked once.
    template <class T, class Question>
    static QList<std::optional<T>> askAll(const QStringList& folders, Question question)
    {
        QStringList distinct;
        QHash<QString, qsizetype> place;
        for (const QString& folder : folders)
            if (!place.contains(folder)) {
                place.insert(folder, distinct.size());
                distinct.append(folder);
            }
        auto answers = std::make_shared<std::vector<std::optional<T>>>(size_t(distinct.size()));
        std::vector<std::function<void()>> work;
        work.reserve(size_t(distinct.size()));
        for (qsizetype i = 0; i < distinct.size(); ++i)
            work.emplace_back([answers, i, folder = distinct[i], question] { (*answers)[size_t(i)] = question(folder); });
        const QList<bool> answered = runAllWithin(distinct, std::move(work));
        QList<std::optional<T>> result;
        result.reserve(folders.size());
        for (const QString& folder : folders) {
            const qsizetype i = place.value(folder);
            result.append(answered[i] ? (*answers)[size_t(i)] : std::nullopt);
        }
        return result;
    }

    // What a question asked later does about a folder known not to answer: give up at once, or ask
    // all the same (taking a thread until the folder answers) so that its answer comes when it does.
    enum class WhenStalled { giveUp, askAnyway };

    // Asks the same without waiting at all: `answered` gets what `question` answered, on `context`'s
    // thread, whenever it answers, also after its time; `late` runs there once when no answer came
    // within `answerWithin` (soon, and with nothing asked, when the folder is known not to answer and
    // `whenStalled` gives up). Neither runs once `context` is gone.
    template <class T, class Question, class Answered, class Late>
    static void askLater(const QString& folder, QObject* context, Question question, Answered answered, Late late,
                         WhenStalled whenStalled = WhenStalled::giveUp)
    {
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        afterFinished(promise->future(), context, std::move(answered));
        // A question never started drops its promise, which ends its future without an answer.
        startLater(folder, context, [promise, question = std::move(question)]() mutable {
            promise->addResult(question());
            promise->finish();
        }, std::function<void()>(std::move(late)), whenStalled);
    }

    // Whether a question about `folder` (or a folder above it) is still waiting past its time.
    static bool isStalled(const QString& folder);
    // Waits until no question runs; what tests use to know that every answer has been handed on.
    static void waitForRunningQuestions();

private:
    static bool runWithin(const QString& folder, std::function<void()> work);
    static QList<bool> runAllWithin(const QStringList& folders, std::vector<std::function<void()>> work);
    static void startLater(const QString& folder, QObject* context, std::function<void()> work,
                           std::function<void()> late, WhenStalled whenStalled);
};

} // namespace velk
