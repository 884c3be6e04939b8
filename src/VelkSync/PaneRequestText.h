#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace velk::sync {

// Helpers shared by the pane-request grammars.

// The text as a double-quoted string literal, as the agent sees it in an error: backslash, double
// quote and control characters are escaped ("\n", "\t", "\u{1b}").
QString quotedLiteral(QStringView text);

// A URI reference parsed exactly as given: characters a URI may not contain are percent-encoded
// rather than rejected, nothing is trimmed, no scheme is added, nothing is resolved. The empty
// text and texts that cannot be parsed even so (an invalid host or port) give nothing.
std::optional<QUrl> parseUriReference(const QString& text);

// The file URL a pane request's path names. A text that begins with "file://" is parsed as a URL
// and must be a file URL; any other text is a file-system path taken as it stands (no tilde
// expansion, no "." or ".." resolution), relative to the current folder when it does not begin
// with "/". Gives nothing when a "file://" text does not parse. The text must not be empty.
std::optional<QUrl> fileUrlFromPathText(const QString& text);

} // namespace velk::sync
