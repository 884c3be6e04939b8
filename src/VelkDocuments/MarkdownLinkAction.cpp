#include "MarkdownLinkAction.h"

#include <QDir>

namespace velk::documents {
namespace {

using namespace Qt::StringLiterals;

MarkdownLinkAction reveal(const QUrl& url)
{
    return MarkdownLinkAction{.kind = MarkdownLinkAction::Kind::reveal, .url = url};
}

} // namespace

MarkdownLinkAction markdownLinkAction(const QUrl& target, const QString& documentFolder)
{
    if (!target.isValid())
        return {};
    const QString scheme = target.scheme().toLower();
    if (scheme == u"http"_s || scheme == u"https"_s || scheme == u"mailto"_s)
        return MarkdownLinkAction{.kind = MarkdownLinkAction::Kind::open, .url = target};
    if (scheme == u"file"_s) {
        // A file on another machine is no file of this one.
        const bool local = target.host().isEmpty() || target.host() == u"localhost"_s;
        return local ? reveal(target) : MarkdownLinkAction{};
    }
    // A link to a place in the same document names no file.
    if (!scheme.isEmpty() || target.path().isEmpty() || documentFolder.isEmpty())
        return {};
    const QUrl folder = QUrl::fromLocalFile(QDir(documentFolder).absolutePath() + u"/"_s);
    QUrl resolved = folder.resolved(target);
    resolved.setFragment({});
    resolved.setQuery(QString());
    return reveal(resolved);
}

} // namespace velk::documents
