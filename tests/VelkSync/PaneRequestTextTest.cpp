#include "Printers.h"

#include <VelkSync/PaneRequestText.h>

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::string_view_literals;
using namespace velk::sync;

namespace {

// Restores the process's current folder when the test ends.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString& path) { QDir::setCurrent(path); }
    // Runs on an early return from a failed ASSERT as well, so later tests do not inherit the
    // changed folder.
    ~CurrentFolder() { QDir::setCurrent(m_saved); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    // Member initializers run before the constructor body, so this holds the folder that was
    // current before the switch.
    QString m_saved = QDir::currentPath();
};

} // namespace

TEST(QuotedLiteral, EscapesQuotesBackslashesAndControls)
{
    const std::pair<QString, QString> cases[] = {
        {u""_s, uR"("")"_s},
        {u"md.Open"_s, uR"("md.Open")"_s},
        {u"a \"b\" \\c"_s, uR"("a \"b\" \\c")"_s},
        {u"line\nnext\r\ttab"_s, uR"("line\nnext\r\ttab")"_s},
        {QStringView(u"nul\0bell\a esc\x1b del\x7f"sv).toString(), uR"("nul\0bell\u{7} esc\u{1b} del\u{7f}")"_s},
        {u"~/é ✓"_s, u"\"~/é ✓\""_s},
    };
    for (const auto& [text, quoted] : cases)
        EXPECT_EQ(quotedLiteral(text), quoted);
}

TEST(UriReference, EncodesWhatAUriCannotHoldAndRejectsTheUnparsable)
{
    struct Case {
        QString text;
        std::optional<QString> encoded; // absent: refused
    };
    // Blanks and non-ASCII text are percent-encoded as UTF-8, so é becomes %C3%A9. A percent sign
    // that starts no valid escape is itself encoded, turning 100% into 100%25. Refusals include a
    // blank or line break in the host, an unclosed bracket and port 99999, which is above the
    // 65535 limit.
    const Case cases[] = {
        {u""_s, std::nullopt},
        {u"example.com"_s, u"example.com"_s},
        {u"localhost:3000"_s, u"localhost:3000"_s},
        {u"/docs/a b"_s, u"/docs/a%20b"_s},
        {u"https://example.com/a b?q=é#top"_s, u"https://example.com/a%20b?q=%C3%A9#top"_s},
        {u"https://example.com/100%"_s, u"https://example.com/100%25"_s},
        // Encoded unreserved characters are the same URI (RFC 3986 6.2.2.2); reserved ones stay encoded.
        {u"https://example.com/%41%2F"_s, u"https://example.com/A%2F"_s},
        {u"  "_s, u"%20%20"_s},
        {u"http://exa mple.com"_s, std::nullopt},
        {u"http://[::1"_s, std::nullopt},
        {u"http://example.com:99999/"_s, std::nullopt},
        {u"http://exa\nmple.com"_s, std::nullopt},
        {u"a:b:c/d"_s, u"a:b:c/d"_s},
        {u"::"_s, std::nullopt},
        // Not trimmed: a leading blank leaves a relative path whose first segment holds a colon.
        {u" https://example.com"_s, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto url = parseUriReference(c.text);
        // Ends the test on a mismatch, so a parsed URL below implies that the row has text to
        // compare with.
        ASSERT_EQ(url.has_value(), c.encoded.has_value());
        if (url) {
            EXPECT_EQ(url->toString(QUrl::FullyEncoded), *c.encoded);
        }
    }
}

TEST(FileUrlFromPathText, PathsAreTakenAsTheyStand)
{
    const QString here = QDir::currentPath();
    struct Case {
        QString text;
        QString localFile;
    };
    const Case cases[] = {
        {u"/tmp/notes.md"_s, u"/tmp/notes.md"_s},
        {u"/tmp/my notes #2?.md"_s, u"/tmp/my notes #2?.md"_s},
        {u"/tmp/100%41.md"_s, u"/tmp/100%41.md"_s},
        {u"/tmp/../etc/./x.md"_s, u"/tmp/../etc/./x.md"_s},
        {u"/tmp/dir/"_s, u"/tmp/dir/"_s},
        // Leading slashes beyond the first name no network host.
        {u"//tmp/notes.md"_s, u"/tmp/notes.md"_s},
        {u"///etc//x.md"_s, u"/etc//x.md"_s},
        {u"//["_s, u"/["_s},
        {u"~/notes.md"_s, here + u"/~/notes.md"_s},
        {u"docs/../x.md"_s, here + u"/docs/../x.md"_s},
        {u"FILE:///tmp/x.md"_s, here + u"/FILE:///tmp/x.md"_s},
        {u"file:/tmp/x.md"_s, here + u"/file:/tmp/x.md"_s},
        {u" /tmp/x.md"_s, here + u"/ /tmp/x.md"_s},
        {u"  "_s, here + u"/  "_s},
        {u"C:/x.md"_s, here + u"/C:/x.md"_s},
        {u"file:///tmp/my%20notes.md"_s, u"/tmp/my notes.md"_s},
        {u"file:///tmp/my notes.md"_s, u"/tmp/my notes.md"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto url = fileUrlFromPathText(c.text);
        ASSERT_TRUE(url.has_value());
        EXPECT_TRUE(url->isLocalFile());
        EXPECT_EQ(url->toLocalFile(), c.localFile);
    }
}

TEST(FileUrlFromPathText, FileUrlsEqualTheUrlsOfTheirPaths)
{
    // Compares the URLs themselves and not their local paths, so both spellings must produce equal
    // QUrl values.
    EXPECT_EQ(fileUrlFromPathText(u"file:///tmp/notes.md"_s), fileUrlFromPathText(u"/tmp/notes.md"_s));
    EXPECT_EQ(fileUrlFromPathText(u"file:///tmp/my%20notes.md"_s), fileUrlFromPathText(u"/tmp/my notes.md"_s));
    EXPECT_EQ(fileUrlFromPathText(u"file:///tmp/%C3%A9.md"_s), fileUrlFromPathText(u"/tmp/é.md"_s));
}

TEST(FileUrlFromPathText, UnparsableFileUrlsGiveNothing)
{
    for (const QString& text : {u"file://[bad/x.md"_s, u"file://a b/x.md"_s, u"file://host:99999/x"_s})
        EXPECT_EQ(fileUrlFromPathText(text), std::nullopt) << text.toStdString();
}

TEST(FileUrlFromPathText, RelativePathInTheRootFolderStaysLocal)
{
    // Needs a name: an unnamed temporary would restore the old folder at the end of this
    // statement.
    const CurrentFolder root(u"/"_s);
    const auto url = fileUrlFromPathText(u"notes.md"_s);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->toLocalFile(), u"/notes.md"_s);
    EXPECT_TRUE(url->host().isEmpty());
}
