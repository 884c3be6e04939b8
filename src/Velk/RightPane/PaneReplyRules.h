#pragma once

#include "PaneReply.h"

#include <Velk/Sessions/DiagramSource.h>
#include <VelkSync/BrowseRequest.h>
#include <VelkSync/MarkdownPath.h>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace velk {

// What the pane dispatcher answers, decided from plain values so that no pane is needed to know it.

// Why a browse request may not touch the pane: where the web engine may not start (`engineRefusal`)
// only closing goes on; an address is opened only when it names a scheme a page loads; reads and
// scripts need the setting that lets agents read browser content, and every read but the address
// needs a web view. None when it may go on.
std::optional<QString> browseRefusal(const sync::BrowseRequest::Kind& kind, const std::optional<QString>& engineRefusal,
                                     bool allowAgentReads, bool hasWebView);
// The snapshot as standard Base64 without line breaks, or the error when there is none.
PaneReply screenshotReply(const std::optional<QByteArray>& png);
// A script's value as JSON text, or its error as the error reply.
PaneReply evaluationReply(bool isError, const QString& text);

// Why a Markdown request cannot be served while the viewer shows `shown`: revealing needs a file.
std::optional<QString> markdownRefusal(const sync::MarkdownPath::Kind& kind, const std::optional<QUrl>& shown);
// The file-system path of the file shown, empty when none is.
QString markdownReadAnswer(const std::optional<QUrl>& shown);

// "(inline)" for diagram text an agent sent, the file-system path of a diagram file, empty when
// the pane shows nothing.
QString diagramReadAnswer(const std::optional<DiagramSource>& source);

} // namespace velk
