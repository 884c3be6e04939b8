#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace velk {

// Asks the file system about a user's folder (does it exist, where does it really lead, which
// repository holds it) on behalf of the GUI thread. A folder on a network or FUSE mount whose server
// stopped answering makes any such question wait in the kernel until the server comes back, so the
// question runs on a thread of its own and its asker waits for it no longer than `answerWithin`.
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

    // Whether a question about `folder` (or a folder above it) is still waiting past its time.
    static bool isStalled(const QString& folder);

private:
    static bool runWithin(const QString& folder, std::function<void()> work);
};

} // namespace velk
