#pragma once

#include <VelkSupport/Expected.h>
#include <VelkSync/BrowseRequest.h>
#include <VelkSync/DiagramRequest.h>
#include <VelkSync/MarkdownPath.h>

#include <QString>

#include <variant>

namespace velk {

struct VelkAskRequest;

// An agent's request for the pane right of its terminal, parsed with the grammar of its family:
// the browser ("browse."), the window's Markdown viewer ("md.") or the diagram renderer ("diagram.").
using PaneRequest = std::variant<sync::BrowseRequest, sync::MarkdownPath, sync::DiagramRequest>;

// The operation is compared in small letters; the other fields are passed as the agent wrote them.
// A request that is no pane request, or that its grammar refuses, gives the error text the agent
// is answered with.
Expected<PaneRequest, QString> parsePaneRequest(const VelkAskRequest& request);

} // namespace velk
