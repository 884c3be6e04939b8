/*
 * Hands a pane's reply to the run folder, as an answer or as an error by its kind, with the text
 * and the request's id passed on unchanged.
 */
#include "PaneReply.h"

#include <Velk/AgentChannel/RunFolder.h>

namespace velk {

void paneReplyError(const RunFolder& runFolder, const QString& message, const QString& requestId)
{
    runFolder.writeErrorReply(message, requestId);
}

void writePaneReply(const RunFolder& runFolder, const PaneReply& reply, const QString& requestId)
{
    if (reply.kind == PaneReply::Kind::error)
        paneReplyError(runFolder, reply.text, requestId);
    else
        runFolder.writeAnswer(reply.text, requestId);
}

} // namespace velk
