/*
 * Sorts an agent's request by the prefix of its operation and hands its fields to that family's
 * grammar. A refusal becomes error text led by the family's name.
 */
#include "PaneRequest.h"

#include <Velk/AgentChannel/VelkAskRequest.h>

using namespace Qt::StringLiterals;

namespace velk {

Expected<PaneRequest, QString> parsePaneRequest(const VelkAskRequest& request)
{
    // Unlike operation(), a missing op is empty here: it names no family.
    const QString op = request.op.value_or(QString()).toLower();
    // The dot belongs to the prefix, so a bare "browse", like an empty op, falls through to the
    // unknown-op error.
    if (op.startsWith(u"browse.")) {
        // An absent `fresh` counts as false.
        auto parsed = sync::BrowseRequest::parse(op, request.url, request.field, request.js, request.selector,
                                                 request.fresh.value_or(false));
        if (!parsed)
            return unexpected(u"browse: parse error: "_s + sync::describe(parsed.error()));
        return PaneRequest(std::move(*parsed));
    }
    if (op.startsWith(u"md.")) {
        auto parsed = sync::MarkdownPath::parse(op, request.path);
        if (!parsed)
            return unexpected(u"md: parse error: "_s + sync::describe(parsed.error()));
        return PaneRequest(std::move(*parsed));
    }
    if (op.startsWith(u"diagram.")) {
        auto parsed = sync::DiagramRequest::parse(op, request.dsl, request.path);
        if (!parsed)
            return unexpected(u"diagram: parse error: "_s + sync::describe(parsed.error()));
        return PaneRequest(std::move(*parsed));
    }
    // Shows the op in small letters: "Browse" is reported as "browse".
    return unexpected(u"right-pane dispatcher: unknown op "_s + op);
}

} // namespace velk
