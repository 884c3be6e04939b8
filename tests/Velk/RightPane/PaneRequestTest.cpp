// Which family an agent's pane request belongs to, and the text it is answered with when its
// grammar refuses it.
#include "../AgentChannel/Printers.h"

#include <Velk/AgentChannel/VelkAskRequest.h>
#include <Velk/RightPane/PaneRequest.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using sync::BrowseRequest;
using sync::DiagramRequest;
using sync::MarkdownPath;

// Leaves every field but the id and the operation at its default, so each case sets just what it
// is about. No value for op stands for a request that came without one.
VelkAskRequest requestWith(std::optional<QString> op)
{
    VelkAskRequest request;
    request.id = u"req-1"_s;
    request.op = std::move(op);
    return request;
}

// The part of the operation before the dot picks the family, and with it the prefix of the
// message. An operation of no known family gets the dispatcher's own message instead.
TEST(PaneRequest, RefusedRequestsAreAnsweredWithTheirFamilysPrefixAndTheParseError)
{
    struct Case {
        const char* name;
        std::optional<QString> op;
        // Applied after the operation is set, to fill in the fields that the case needs.
        std::function<void(VelkAskRequest&)> fields;
        QString error;
    };
    const auto none = [](VelkAskRequest&) {};
    // "Pane.Open" is reported as "pane.open", since the operation is put in small letters before
    // it is looked up, while the field "Title" is neither lowered nor accepted. An empty script or
    // diagram text counts as missing. Quotes and line breaks in a quoted value are escaped, which
    // keeps the message on one line.
    const Case cases[] = {
        {"no op", std::nullopt, none, u"right-pane dispatcher: unknown op "_s},
        {"other family, lower-cased", u"Pane.Open"_s, none, u"right-pane dispatcher: unknown op pane.open"_s},
        {"unknown browse op", u"browse.zoom"_s, none, u"browse: parse error: unknownOp(\"browse.zoom\")"_s},
        {"open without url", u"browse.open"_s, none, u"browse: parse error: missingURL"_s},
        {"read without field", u"browse.read"_s, none, u"browse: parse error: missingField"_s},
        {"field matched exactly", u"browse.read"_s, [](VelkAskRequest& r) { r.field = u"Title"_s; },
         u"browse: parse error: unknownField(\"Title\")"_s},
        {"empty script", u"browse.eval"_s, [](VelkAskRequest& r) { r.js = QString(); },
         u"browse: parse error: missingJS"_s},
        {"quotes and line breaks escaped", u"browse.\"x\"\n"_s, none,
         u"browse: parse error: unknownOp(\"browse.\\\"x\\\"\\n\")"_s},
        {"md open without path", u"md.open"_s, none, u"md: parse error: missingPath"_s},
        {"md open of a bad file URL", u"md.open"_s, [](VelkAskRequest& r) { r.path = u"file://[x"_s; },
         u"md: parse error: invalidPath(\"file://[x\")"_s},
        {"unknown md op", u"md.edit"_s, none, u"md: parse error: unknownOp(\"md.edit\")"_s},
        {"diagram without text", u"diagram.open"_s, [](VelkAskRequest& r) { r.dsl = QString(); },
         u"diagram: parse error: missingDSL"_s},
        {"diagram file without path", u"diagram.open-file"_s, none, u"diagram: parse error: missingPath"_s},
        {"unknown diagram op", u"diagram.rotate"_s, none, u"diagram: parse error: unknownOp(\"diagram.rotate\")"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VelkAskRequest request = requestWith(c.op);
        c.fields(request);
        const auto parsed = parsePaneRequest(request);
        // Ends the test if the request parsed, as there would be no error to read below.
        ASSERT_FALSE(parsed.has_value());
        EXPECT_EQ(parsed.error(), c.error);
    }
}

// Counterpart of the refusals above: each request here must parse to exactly the expected value.
TEST(PaneRequest, TheOperationIsReadInSmallLettersAndTheFieldsAsGiven)
{
    struct Case {
        const char* name;
        QString op;
        std::function<void(VelkAskRequest&)> fields;
        PaneRequest expected;
    };
    const Case cases[] = {
        {"open with capitals", u"Browse.Open"_s, [](VelkAskRequest& r) { r.url = u"http://127.0.0.1:8/a"_s; },
         BrowseRequest{BrowseRequest::Open{QUrl(u"http://127.0.0.1:8/a"_s), false}}},
        {"fresh open", u"browse.open"_s,
         [](VelkAskRequest& r) {
             r.url = u"http://127.0.0.1:8/"_s;
             r.fresh = true;
         },
         BrowseRequest{BrowseRequest::Open{QUrl(u"http://127.0.0.1:8/"_s), true}}},
        {"read waits for the selector", u"browse.read"_s,
         [](VelkAskRequest& r) {
             r.field = u"text"_s;
             r.selector = u"#late"_s;
         },
         BrowseRequest{BrowseRequest::Read{BrowseRequest::ReadField::text, u"#late"_s}}},
        {"script kept as written", u"browse.eval"_s, [](VelkAskRequest& r) { r.js = u" document.title "_s; },
         BrowseRequest{BrowseRequest::Eval{u" document.title "_s}}},
        {"back", u"BROWSE.BACK"_s, [](VelkAskRequest&) {}, BrowseRequest{BrowseRequest::Back{}}},
        {"md open of a path", u"md.open"_s, [](VelkAskRequest& r) { r.path = u"/tmp/notes.md"_s; },
         MarkdownPath{MarkdownPath::Open{QUrl::fromLocalFile(u"/tmp/notes.md"_s)}}},
        {"md read ignores a path", u"MD.read"_s, [](VelkAskRequest& r) { r.path = u"file://[x"_s; },
         MarkdownPath{MarkdownPath::Read{}}},
        {"inline diagram", u"diagram.open"_s, [](VelkAskRequest& r) { r.dsl = u"graph TD; A-->B"_s; },
         DiagramRequest{DiagramRequest::OpenInline{u"graph TD; A-->B"_s}}},
        {"diagram file", u"Diagram.Open-File"_s, [](VelkAskRequest& r) { r.path = u"file:///tmp/a.mmd"_s; },
         DiagramRequest{DiagramRequest::OpenFile{QUrl(u"file:///tmp/a.mmd"_s)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VelkAskRequest request = requestWith(c.op);
        c.fields(request);
        const auto parsed = parsePaneRequest(request);
        // The streamed error is evaluated only when the assertion fails, so it is never read from
        // a request that parsed.
        ASSERT_TRUE(parsed.has_value()) << parsed.error().toStdString();
        // A mismatch prints no values here; the trace with the case's name tells which row failed.
        EXPECT_TRUE(*parsed == c.expected);
    }
}

} // namespace
} // namespace velk
