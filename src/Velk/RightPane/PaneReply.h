#pragma once

#include <QString>

namespace velk {

class RunFolder;

// The one reply a pane request gets: an answer, or an error message.
struct PaneReply {
    enum class Kind { answer, error };

    Kind kind = Kind::answer;
    QString text;

    static PaneReply answer(QString text = {}) { return {Kind::answer, std::move(text)}; }
    static PaneReply error(QString message) { return {Kind::error, std::move(message)}; }

    friend bool operator==(const PaneReply&, const PaneReply&) = default;
};

// An error reply in `runFolder`: the message unchanged (no line end added) in "<id>.error", then an
// empty "<id>.answer". A failed write is not reported; the answer writer logs its own failures.
void paneReplyError(const RunFolder& runFolder, const QString& message, const QString& requestId);
// The answer in "<id>.answer", or the error as paneReplyError() writes it.
void writePaneReply(const RunFolder& runFolder, const PaneReply& reply, const QString& requestId);

} // namespace velk
