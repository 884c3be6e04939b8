/*
 * Fixes what a link in a document leads to: an address to open, a local file to reveal, or
 * nothing. The decision depends on the link target and the document's folder alone, and the tests
 * look at the returned action without carrying it out.
 */
#include <VelkDocuments/MarkdownLinkAction.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk::documents {
namespace {

using Kind = MarkdownLinkAction::Kind;

TEST(MarkdownLinkAction, OpensWebAndMailRevealsFilesIgnoresTheRest)
{
    struct Case {
        QString target;
        Kind kind;
        QString url;
    };
    // Relative targets are resolved against /home/me/plans, so "../run.sh#top" climbs to
    // /home/me/run.sh and loses its fragment. A file URL that names a host is ignored, unlike one
    // with a local path.
    const Case cases[] = {
        {u"https://example.com/a?b#c"_s, Kind::open, u"https://example.com/a?b#c"_s},
        {u"HTTP://example.com"_s, Kind::open, u"http://example.com"_s},
        {u"mailto:someone@example.com"_s, Kind::open, u"mailto:someone@example.com"_s},
        {u"notes/other.md"_s, Kind::reveal, u"file:///home/me/plans/notes/other.md"_s},
        {u"../run.sh#top"_s, Kind::reveal, u"file:///home/me/run.sh"_s},
        {u"/etc/hosts"_s, Kind::reveal, u"file:///etc/hosts"_s},
        {u"file:///usr/bin/xterm"_s, Kind::reveal, u"file:///usr/bin/xterm"_s},
        {u"#section"_s, Kind::ignore, {}},
        {u"javascript:alert(1)"_s, Kind::ignore, {}},
        {u"vscode://file/x"_s, Kind::ignore, {}},
        {u"ftp://example.com/x"_s, Kind::ignore, {}},
        {u"file://server/share/x"_s, Kind::ignore, {}},
    };
    for (const Case& c : cases) {
        const MarkdownLinkAction action = markdownLinkAction(QUrl(c.target), u"/home/me/plans"_s);
        EXPECT_EQ(action.kind, c.kind) << c.target.toStdString();
        EXPECT_EQ(action.url, QUrl(c.url)) << c.target.toStdString();
    }
}

TEST(MarkdownLinkAction, RelativeLinkOfADocumentWithoutFolderDoesNothing)
{
    // With no folder there is nothing to resolve the relative path against.
    EXPECT_EQ(markdownLinkAction(QUrl(u"other.md"_s), QString()).kind, Kind::ignore);
}

} // namespace
} // namespace velk::documents
