/*
 * Checks how the text fields of a browse command become a typed BrowseRequest or a ParseError. The
 * main table calls BrowseRequest::parse with an operation and its optional fields, and compares
 * the whole Expected, so both the chosen kind and its values must match. The other tests cover
 * what that table relies on or leaves out: how URL text is encoded, how kinds compare, how read
 * fields convert to and from text, and how errors are written out.
 */
#include "Printers.h"

#include <VelkSync/BrowseRequest.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk::sync;

namespace {

using Error = BrowseRequest::ParseError;
using E = BrowseRequest::ParseError::Kind;
using Field = BrowseRequest::ReadField;
using Result = velk::Expected<BrowseRequest, Error>;
using Text = std::optional<QString>;

// One call of parse with the result it must give. The optional texts let a row tell a field that
// is absent, {}, from one that is present but empty, u""_s, since parse may answer the two
// differently.
struct Case {
    const char* name;
    QString op;
    Text url;
    Text field;
    Text js;
    Text selector;
    bool fresh;
    Result expected;
};

Result ok(BrowseRequest::Kind kind)
{
    return BrowseRequest{std::move(kind)};
}

// Qt compares a null and an empty QString as equal, so the default text also matches an error that
// carries an empty string.
Result fails(E kind, const QString& text = {})
{
    return velk::unexpected(Error{kind, text});
}

// The parsed form of the `site` text in the table below.
const QUrl example(u"https://example.com/docs"_s);

} // namespace

TEST(BrowseRequestParse, OperationsAndTheFieldsTheyNeed)
{
    const QString site = u"https://example.com/docs"_s;
    // Absent and empty differ by field. An absent url is missingURL, but "" is invalidURL; an
    // absent field is missingField, but "" is unknownField. For js both cases are missingJS, while
    // a single blank is accepted as a script. An empty selector is not an error and stays distinct
    // from no selector. The fresh flag only reaches Open, so nav gives the same request with or
    // without it.
    const Case cases[] = {
        {"open", u"browse.open"_s, site, {}, {}, {}, false, ok(BrowseRequest::Open{example, false})},
        {"open fresh", u"browse.open"_s, site, {}, {}, {}, true, ok(BrowseRequest::Open{example, true})},
        {"nav drops fresh", u"browse.nav"_s, site, {}, {}, {}, true, ok(BrowseRequest::Nav{example})},
        {"open bare host", u"browse.open"_s, u"example.com"_s, {}, {}, {}, false,
         ok(BrowseRequest::Open{QUrl(u"example.com"_s), false})},
        {"nav bare host with port", u"browse.nav"_s, u"localhost:3000"_s, {}, {}, {}, false,
         ok(BrowseRequest::Nav{QUrl(u"localhost:3000"_s)})},
        {"open without url", u"browse.open"_s, {}, {}, {}, {}, true, fails(E::missingURL)},
        {"nav without url", u"browse.nav"_s, {}, u"title"_s, {}, {}, false, fails(E::missingURL)},
        {"open empty url", u"browse.open"_s, u""_s, {}, {}, {}, false, fails(E::invalidURL, u""_s)},
        {"nav bad host", u"browse.nav"_s, u"http://exa mple.com"_s, {}, {}, {}, false,
         fails(E::invalidURL, u"http://exa mple.com"_s)},
        {"read", u"browse.read"_s, {}, u"title"_s, {}, u"#main"_s, false,
         ok(BrowseRequest::Read{Field::title, u"#main"_s})},
        {"read screenshot without selector", u"browse.read"_s, site, u"screenshot"_s, {}, {}, false,
         ok(BrowseRequest::Read{Field::screenshot, std::nullopt})},
        {"read empty selector", u"browse.read"_s, {}, u"text"_s, {}, u""_s, false,
         ok(BrowseRequest::Read{Field::text, u""_s})},
        {"read url", u"browse.read"_s, {}, u"url"_s, {}, {}, false, ok(BrowseRequest::Read{Field::url, {}})},
        {"read miscased field", u"browse.read"_s, {}, u"Title"_s, {}, {}, false, fails(E::unknownField, u"Title"_s)},
        {"read padded field", u"browse.read"_s, {}, u"text "_s, {}, {}, false, fails(E::unknownField, u"text "_s)},
        {"read empty field", u"browse.read"_s, {}, u""_s, {}, {}, false, fails(E::unknownField, u""_s)},
        {"read without field", u"browse.read"_s, {}, {}, {}, u"#main"_s, false, fails(E::missingField)},
        {"eval", u"browse.eval"_s, {}, {}, u"document.title"_s, {}, false, ok(BrowseRequest::Eval{u"document.title"_s})},
        {"eval one blank", u"browse.eval"_s, {}, {}, u" "_s, {}, false, ok(BrowseRequest::Eval{u" "_s})},
        {"eval empty", u"browse.eval"_s, {}, {}, u""_s, {}, false, fails(E::missingJS)},
        {"eval without js", u"browse.eval"_s, site, {}, {}, {}, false, fails(E::missingJS)},
        {"close with junk", u"browse.close"_s, u""_s, u"Title"_s, u""_s, u"x"_s, true, ok(BrowseRequest::Close{})},
        {"reload with junk", u"browse.reload"_s, u"http://exa mple.com"_s, u"x"_s, {}, {}, true,
         ok(BrowseRequest::Reload{})},
        {"back", u"browse.back"_s, {}, {}, {}, {}, false, ok(BrowseRequest::Back{})},
        {"forward with junk", u"browse.forward"_s, u""_s, {}, u""_s, {}, false, ok(BrowseRequest::Forward{})},
        {"miscased op", u"browse.Open"_s, site, {}, {}, {}, false, fails(E::unknownOp, u"browse.Open"_s)},
        {"op with leading blank", u" browse.open"_s, site, {}, {}, {}, false, fails(E::unknownOp, u" browse.open"_s)},
        {"op with trailing blank", u"browse.close "_s, {}, {}, {}, {}, false, fails(E::unknownOp, u"browse.close "_s)},
        {"other family", u"md.open"_s, site, {}, {}, {}, false, fails(E::unknownOp, u"md.open"_s)},
        {"empty op", u""_s, {}, {}, {}, {}, false, fails(E::unknownOp, u""_s)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BrowseRequest::parse(c.op, c.url, c.field, c.js, c.selector, c.fresh), c.expected);
    }
}

TEST(BrowseRequestParse, UrlTextIsKeptAsGiven)
{
    struct Case {
        QString text;
        QString encoded; // the parsed URL, fully percent-encoded
    };
    // The text is neither trimmed nor completed. "example.com" gets no scheme and stays a relative
    // URL, and the blanks around " example.com " survive as %20. A percent sign that starts no
    // escape, as in "100%", becomes %25. A blank is fine in a path or query, unlike in the host,
    // where the table above expects invalidURL.
    const Case cases[] = {
        {u"example.com"_s, u"example.com"_s},
        {u"https://example.com/a b?q=1 2"_s, u"https://example.com/a%20b?q=1%202"_s},
        {u"https://example.com/ä"_s, u"https://example.com/%C3%A4"_s},
        {u"http://localhost:8080/100%"_s, u"http://localhost:8080/100%25"_s},
        {u" example.com "_s, u"%20example.com%20"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto request = BrowseRequest::parse(u"browse.nav"_s, c.text, {}, {}, {}, false);
        ASSERT_TRUE(request.has_value());
        // std::get throws if the request holds another kind, so this also checks that the
        // operation gave a Nav.
        EXPECT_EQ(std::get<BrowseRequest::Nav>(request->kind).url.toString(QUrl::FullyEncoded), c.encoded);
    }
}

TEST(BrowseRequest, KindsCompareByCaseAndValues)
{
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_NE((BrowseRequest{BrowseRequest::Open{example, true}}), (BrowseRequest{BrowseRequest::Open{example, false}}));
    // Both hold the same URL, so only the kind tells them apart.
    EXPECT_NE((BrowseRequest{BrowseRequest::Open{example, false}}), (BrowseRequest{BrowseRequest::Nav{example}}));
    EXPECT_NE((BrowseRequest{BrowseRequest::Read{Field::text, std::nullopt}}),
              (BrowseRequest{BrowseRequest::Read{Field::text, u""_s}}));
    EXPECT_NE((BrowseRequest{BrowseRequest::Back{}}), (BrowseRequest{BrowseRequest::Forward{}}));
}

TEST(BrowseRequestReadField, RawValues)
{
    const QString raw[] = {u"url"_s, u"title"_s, u"text"_s, u"screenshot"_s};
    // The loop indexes both arrays with the same i, so their sizes must agree first. This also
    // makes the test fail when a field is added without its text here.
    ASSERT_EQ(BrowseRequest::allReadFields.size(), std::size(raw));
    for (std::size_t i = 0; i < std::size(raw); ++i) {
        EXPECT_EQ(toString(BrowseRequest::allReadFields[i]), raw[i]);
        // Converting in both directions ties each text to one field, and the order of
        // allReadFields to the order of raw.
        EXPECT_EQ(readFieldFromString(raw[i]), BrowseRequest::allReadFields[i]);
    }
    EXPECT_EQ(readFieldFromString(u"URL"), std::nullopt);
    EXPECT_EQ(readFieldFromString(u" url"), std::nullopt);
}

TEST(BrowseRequestParseError, TextualForms)
{
    const std::pair<Error, QString> cases[] = {
        {{E::unknownOp, u"browse.Open"_s}, uR"(unknownOp("browse.Open"))"_s},
        {{E::unknownField, u"Title"_s}, uR"(unknownField("Title"))"_s},
        {{E::invalidURL, u""_s}, uR"(invalidURL(""))"_s},
        {{E::invalidURL, u"http://a \"b\"\\c"_s}, uR"(invalidURL("http://a \"b\"\\c"))"_s},
        {{E::missingURL, {}}, u"missingURL"_s},
        {{E::missingJS, {}}, u"missingJS"_s},
        {{E::missingField, {}}, u"missingField"_s},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(describe(error), text);
}
