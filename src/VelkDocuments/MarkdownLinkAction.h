#pragma once

#include <QString>
#include <QUrl>

namespace velk::documents {

// What activating a link of a Markdown document does. The document is outside input, so a click
// never starts a program: web and mail addresses open in their usual application, local files
// (relative links resolve against the document's folder) are shown in the file manager, and any
// other scheme does nothing.
struct MarkdownLinkAction {
    enum class Kind { open, reveal, ignore };

    Kind kind = Kind::ignore;
    // open: the address; reveal: the local file's URL.
    QUrl url;

    friend bool operator==(const MarkdownLinkAction&, const MarkdownLinkAction&) = default;
};

// `documentFolder` is the absolute folder of the Markdown file; empty when it has none.
MarkdownLinkAction markdownLinkAction(const QUrl& target, const QString& documentFolder);

} // namespace velk::documents
