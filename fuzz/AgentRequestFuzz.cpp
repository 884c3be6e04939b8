// An agent's request as JSON, decoded, then read the way the application reads it, including the
// pane requests' grammars (browse, Markdown and diagram).
#include "FuzzCheck.h"

#include <Velk/AgentChannel/VelkAskRequest.h>
#include <VelkSync/BrowseRequest.h>
#include <VelkSync/DiagramRequest.h>
#include <VelkSync/MarkdownPath.h>

using namespace velk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto request = velkAskRequestFromJson(json);
    // A refused request is an ordinary outcome, not a finding; its error is still put into words
    // so that this path runs too.
    if (!request) {
        sync::describe(request.error());
        return 0;
    }
    // Whatever the decoder accepts must carry a valid id, or the target aborts.
    VELK_FUZZ_CHECK(isValidRequestId(request->id));
    const QString operation = request->operation();
    // The results are dropped: these readers only have to survive any decoded request.
    request->attentionKind();
    request->agentKind();
    request->requestedPin();
    if (!request->isPaneRequest())
        return 0;
    // All three parsers get the same operation whichever one it belongs to, so each also meets
    // operations meant for the others. A missing fresh counts as false.
    if (const auto browse = sync::BrowseRequest::parse(operation, request->url, request->field, request->js,
                                                       request->selector, request->fresh.value_or(false));
        !browse)
        sync::describe(browse.error());
    if (const auto markdown = sync::MarkdownPath::parse(operation, request->path); !markdown)
        sync::describe(markdown.error());
    if (const auto diagram = sync::DiagramRequest::parse(operation, request->dsl, request->path); !diagram)
        sync::describe(diagram.error());
    return 0;
}
