#pragma once

#include <Velk/Detection/AttentionDetectionResult.h>
#include <Velk/Detection/LLMTextStream.h>

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace velk {

class ServerReachability;

// What Velk asks a language model about a terminal. The argument of every operation is one block of
// terminal text (recent screen lines joined by line feeds). No operation reports an error: a backend
// turns every failure into an ended stream, an empty list or an absent result. Used on the GUI
// thread. Backends are shared (std::shared_ptr): whoever awaits a task keeps the backend that made
// it until the task is done; a stream keeps what it needs by itself.
class LLMBackend {
public:
    virtual ~LLMBackend() = default;

    // Whether the backend can serve requests now, from state it already holds, without waiting.
    virtual bool isAvailable() const = 0;
    // Starts whatever makes the first request fast before returning; the task ends when the warm-up
    // has, and may be dropped: the warm-up runs on by itself.
    virtual QCoro::Task<void> prewarm() = 0;
    // One short sentence saying what the program on screen asks; each element replaces the one
    // before. Ends without elements when there is nothing to summarise or the backend cannot serve.
    virtual std::unique_ptr<LLMTextStream> summarizeQuestion(const QString& text) = 0;
    // At most three replies ready to send as typed, the most likely first.
    virtual QCoro::Task<QStringList> suggestReplies(QString text) = 0;
    // Two or three words in Title Case naming what the terminal is doing ("Running Tests").
    virtual QCoro::Task<std::optional<QString>> describeActivity(QString text) = 0;
    // Present only when the model judges that the bottom of the text is a prompt waiting for the user.
    virtual QCoro::Task<std::optional<AttentionDetectionResult>> detectAttention(QString text) = 0;

    // Whether the server behind a backend that talks to one answers; null for a backend without one.
    virtual ServerReachability* serverReachability() { return nullptr; }
    // Asks the server whether it answers now and records the answer; a backend without a server
    // answers from what it holds.
    virtual QCoro::Task<bool> probe() { co_return isAvailable(); }
};

} // namespace velk
