// What a pane request is answered with, decided from the setting, the pane and what it shows.
#include "../AgentChannel/Printers.h"

#include <Velk/RightPane/PaneReplyRules.h>
#include <VelkSync/PaneRequestText.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using sync::BrowseRequest;
using Field = BrowseRequest::ReadField;

// The refusals are compared as whole strings, so new wording in the rules has to be repeated here.
const QString readsOff = u"browse: agent reads disabled in Settings"_s;
const QString evalOff = u"browse: agent eval disabled in Settings"_s;
const QString noPane = u"browse: no pane open — open one with `velk browse <url>` first"_s;

// Passed in as the engine's refusal and expected back unchanged, with no "browse:" put before it.
const QString asRoot = u"The built-in browser does not run as root. Set QTWEBENGINE_DISABLE_SANDBOX=1 to run it "
                       "without its sandbox."_s;

// The rules apply in a fixed order: first the engine's refusal, then the setting, for reads and
// scripts, then the need for a page. Closing passes all of them, and reading the address needs the
// setting but no page.
TEST(PaneReplyRules, ReadsAndScriptsNeedTheSettingAndAPageOtherRequestsNeither)
{
    struct Case {
        const char* name;
        BrowseRequest::Kind kind;
        bool allowAgentReads;
        bool hasWebView;
        // No value means that the request may go on.
        std::optional<QString> refusal;
        // Rows that leave this out describe a machine where the web engine may start.
        std::optional<QString> engineRefusal = std::nullopt;
    };
    const BrowseRequest::Read title{Field::title, std::nullopt};
    const BrowseRequest::Read address{Field::url, std::nullopt};
    const BrowseRequest::Eval script{u"1"_s};
    // Rows that break two rules at once fix the order. "setting checked first" has the setting off
    // and no page, and expects readsOff, not noPane; "title read, setting off, no engine" breaks
    // all three rules and expects asRoot.
    const Case cases[] = {
        {"title read", title, true, true, std::nullopt},
        {"title read, setting off", title, false, true, readsOff},
        {"title read, no pane", title, true, false, noPane},
        {"setting checked first", title, false, false, readsOff},
        {"text read, no pane", BrowseRequest::Read{Field::text, u"#late"_s}, true, false, noPane},
        {"screenshot, no pane", BrowseRequest::Read{Field::screenshot, std::nullopt}, true, false, noPane},
        {"address read, no pane", address, true, false, std::nullopt},
        {"address read, setting off", address, false, false, readsOff},
        {"script", script, true, true, std::nullopt},
        {"script, setting off", script, false, true, evalOff},
        {"script, no pane", script, true, false, noPane},
        {"open, setting off", BrowseRequest::Open{QUrl(u"http://x/"_s), true}, false, false, std::nullopt},
        {"nav, setting off", BrowseRequest::Nav{QUrl(u"http://x/"_s)}, false, false, std::nullopt},
        {"close", BrowseRequest::Close{}, false, false, std::nullopt},
        {"reload without a pane", BrowseRequest::Reload{}, false, false, std::nullopt},
        {"back without a pane", BrowseRequest::Back{}, true, false, std::nullopt},
        {"forward without a pane", BrowseRequest::Forward{}, true, false, std::nullopt},
        // Where the web engine may not start, every request but closing hears why, before any other rule.
        {"open, no engine", BrowseRequest::Open{QUrl(u"http://x/"_s), false}, true, false, asRoot, asRoot},
        {"nav, no engine", BrowseRequest::Nav{QUrl(u"http://x/"_s)}, true, false, asRoot, asRoot},
        {"address read, no engine", address, true, false, asRoot, asRoot},
        {"title read, setting off, no engine", title, false, false, asRoot, asRoot},
        {"script, no engine", script, true, false, asRoot, asRoot},
        {"reload, no engine", BrowseRequest::Reload{}, true, false, asRoot, asRoot},
        {"close, no engine", BrowseRequest::Close{}, true, false, std::nullopt, asRoot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(browseRefusal(c.kind, c.engineRefusal, c.allowAgentReads, c.hasWebView), c.refusal);
    }
}

// Open and nav share one check of the address, whose message joins the address as given and one of
// three reasons.
TEST(PaneReplyRules, AnAddressThePageWouldRefuseEndsTheRequestNamingIt)
{
    const QString noScheme = u": the address has no scheme (such as http:// or https://)"_s;
    // What stands before the first colon counts as the scheme, so "localhost:8751/index.html" has
    // the scheme "localhost" and gets this reason, while "example.com" has no colon and gets the
    // one above.
    const QString otherScheme = u": only http, https, file, about, data and blob addresses open in the browser"_s;
    const QString noHost = u": the address has no host"_s;
    struct Case {
        QString address;
        std::optional<QString> refusal;
    };
    const Case cases[] = {
        {u"localhost:8751/index.html"_s, u"browse: cannot open localhost:8751/index.html"_s + otherScheme},
        {u"javascript:alert(1)"_s, u"browse: cannot open javascript:alert(1)"_s + otherScheme},
        {u"example.com"_s, u"browse: cannot open example.com"_s + noScheme},
        {u"/index.html"_s, u"browse: cannot open /index.html"_s + noScheme},
        {u"chrome://settings"_s, u"browse: cannot open chrome://settings"_s + otherScheme},
        {u"http://"_s, u"browse: cannot open http://"_s + noHost},
        {u"http://:8751/x"_s, u"browse: cannot open http://:8751/x"_s + noHost},
        {u"https:///index.html"_s, u"browse: cannot open https:///index.html"_s + noHost},
        {u"http:index.html"_s, u"browse: cannot open http:index.html"_s + noHost},
        {u"http://localhost:8751/index.html"_s, std::nullopt},
        {u"HTTPS://example.com/"_s, std::nullopt},
        {u"file:///tmp/page.html"_s, std::nullopt},
        {u"about:blank"_s, std::nullopt},
        {u"data:text/html,<p>hi</p>"_s, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        // Parsed as the request grammar parses it, never given a scheme it did not have.
        const std::optional<QUrl> parsed = sync::parseUriReference(c.address);
        // Addresses that are refused later still parse, so the refusal comes from the rule and not
        // from the parser.
        ASSERT_TRUE(parsed);
        const QUrl url = *parsed;
        EXPECT_EQ(browseRefusal(BrowseRequest::Open{url, false}, std::nullopt, true, false), c.refusal);
        // The setting and the page are the reverse of the open above; the answer must be the same,
        // as neither plays a part for an address.
        EXPECT_EQ(browseRefusal(BrowseRequest::Nav{url}, std::nullopt, false, true), c.refusal);
    }
}

TEST(PaneReplyRules, AScreenshotIsSentAsOneLineOfBase64)
{
    // Long enough that a line-wrapping encoder would break it.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(200, '\xff');
    // 8 + 200 = 208 bytes make 70 groups of up to three, so 280 characters of Base64, well past
    // the 76 at which MIME encoders break a line.
    const PaneReply reply = screenshotReply(png);
    EXPECT_EQ(reply.kind, PaneReply::Kind::answer);
    EXPECT_FALSE(reply.text.contains(u'\n'));
    // With this option a character outside the alphabet makes decoding fail instead of being
    // skipped, so a stray one can't go unnoticed.
    EXPECT_EQ(QByteArray::fromBase64(reply.text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors), png);
    // Bytes 0xff encode as "/" in the standard alphabet, as "_" in the URL one.
    EXPECT_TRUE(reply.text.contains(u"///"_s)) << reply.text.toStdString();

    // No picture is an error, not an empty answer that could pass for a screenshot.
    EXPECT_EQ(screenshotReply(std::nullopt), PaneReply::error(u"browse: screenshot failed"_s));
}

TEST(PaneReplyRules, AScriptAnswersItsJsonOrFailsWithItsErrorText)
{
    // The first argument says whether the script failed. A result stays JSON, so a string keeps
    // its quotes, and a script without a result still gets an answer, an empty one.
    EXPECT_EQ(evaluationReply(false, u"\"Fixture\""_s), PaneReply::answer(u"\"Fixture\""_s));
    EXPECT_EQ(evaluationReply(false, QString()), PaneReply::answer());
    EXPECT_EQ(evaluationReply(true, u"boom is not defined"_s), PaneReply::error(u"boom is not defined"_s));
}

TEST(PaneReplyRules, MarkdownAnswersThePathShownAndRevealsOnlyAFile)
{
    // The space and the "#" would be written %20 and %23 in a URL, so this name shows whether the
    // answer is the plain path.
    const QUrl shown = QUrl::fromLocalFile(u"/home/me/notes on #1.md"_s);
    EXPECT_EQ(markdownReadAnswer(shown), u"/home/me/notes on #1.md"_s) << "the path, not a URL";
    EXPECT_EQ(markdownReadAnswer(std::nullopt), QString());

    const QString noFile = u"md: no file open — open one with `velk md <path>` first"_s;
    EXPECT_EQ(markdownRefusal(sync::MarkdownPath::Reveal{}, std::nullopt), noFile);
    EXPECT_EQ(markdownRefusal(sync::MarkdownPath::Reveal{}, shown), std::nullopt);
    // Each request is converted to Kind because the braced list needs elements of one type. With
    // no file open, these three still go ahead; only revealing needs one.
    for (const sync::MarkdownPath::Kind& kind :
         {sync::MarkdownPath::Kind(sync::MarkdownPath::Read{}), sync::MarkdownPath::Kind(sync::MarkdownPath::Close{}),
          sync::MarkdownPath::Kind(sync::MarkdownPath::Open{shown})})
        EXPECT_EQ(markdownRefusal(kind, std::nullopt), std::nullopt);
}

TEST(PaneReplyRules, ADiagramReadNamesWhatThePaneShows)
{
    // Inline text has no path to name, so a fixed word stands in for it; the text itself is not
    // sent back.
    EXPECT_EQ(diagramReadAnswer(DiagramSource{DiagramSource::Inline{u"graph TD; A-->B"_s}}), u"(inline)"_s);
    EXPECT_EQ(diagramReadAnswer(DiagramSource{DiagramSource::File{QUrl::fromLocalFile(u"/tmp/flow chart.mmd"_s)}}),
              u"/tmp/flow chart.mmd"_s);
    EXPECT_EQ(diagramReadAnswer(std::nullopt), QString());
}

} // namespace
} // namespace velk
