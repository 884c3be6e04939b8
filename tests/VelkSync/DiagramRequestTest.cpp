/*
 * Checks how a diagram command's operation, dsl and path become a typed DiagramRequest or a
 * ParseError. As each row compares the whole Expected, a success must match in kind and value, and
 * a failure in kind and text. A last test checks how describe writes such errors out.
 */
#include "Printers.h"

#include <VelkSync/DiagramRequest.h>

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk::sync;

namespace {

using Error = DiagramRequest::ParseError;
using E = DiagramRequest::ParseError::Kind;
using Result = velk::Expected<DiagramRequest, Error>;
using Text = std::optional<QString>;

Result ok(DiagramRequest::Kind kind)
{
    return DiagramRequest{std::move(kind)};
}

// The text is the rejected input for unknownOp and invalidPath, and stays empty for the missing
// kinds.
Result fails(E kind, const QString& text = {})
{
    return velk::unexpected(Error{kind, text});
}

} // namespace

TEST(DiagramRequestParse, OperationsAndTheFieldsTheyNeed)
{
    const QString dsl = u"graph TD\n  A --> B"_s;
    const QUrl file = QUrl::fromLocalFile(u"/work/flow.mmd"_s);
    struct Case {
        const char* name;
        QString op;
        Text dsl;
        Text path;
        Result expected;
    };
    const Case cases[] = {
        {"open inline", u"diagram.open"_s, dsl, {}, ok(DiagramRequest::OpenInline{dsl})},
        {"open inline of blanks", u"diagram.open"_s, u"  "_s, {}, ok(DiagramRequest::OpenInline{u"  "_s})},
        {"open with empty dsl", u"diagram.open"_s, u""_s, {}, fails(E::missingDSL)},
        {"open with a path but no dsl", u"diagram.open"_s, {}, u"/work/flow.mmd"_s, fails(E::missingDSL)},
        {"open ignores the path", u"diagram.open"_s, dsl, u"file://[bad"_s, ok(DiagramRequest::OpenInline{dsl})},
        {"open file", u"diagram.open-file"_s, {}, u"/work/flow.mmd"_s, ok(DiagramRequest::OpenFile{file})},
        {"open file url", u"diagram.open-file"_s, dsl, u"file:///work/flow.mmd"_s, ok(DiagramRequest::OpenFile{file})},
        {"open file relative", u"diagram.open-file"_s, {}, u"flow.mmd"_s,
         ok(DiagramRequest::OpenFile{QUrl::fromLocalFile(QDir::currentPath() + u"/flow.mmd"_s)})},
        {"open file without path", u"diagram.open-file"_s, dsl, {}, fails(E::missingPath)},
        {"open file with empty path", u"diagram.open-file"_s, {}, u""_s, fails(E::missingPath)},
        {"open file bad url", u"diagram.open-file"_s, {}, u"file://[bad/x"_s, fails(E::invalidPath, u"file://[bad/x"_s)},
        {"close with junk", u"diagram.close"_s, u""_s, u"file://[bad"_s, ok(DiagramRequest::Close{})},
        {"read with junk", u"diagram.read"_s, dsl, u""_s, ok(DiagramRequest::Read{})},
        {"miscased op", u"Diagram.open"_s, dsl, {}, fails(E::unknownOp, u"Diagram.open"_s)},
        {"op with trailing blank", u"diagram.read "_s, {}, {}, fails(E::unknownOp, u"diagram.read "_s)},
        {"underscore spelling", u"diagram.open_file"_s, {}, u"/x"_s, fails(E::unknownOp, u"diagram.open_file"_s)},
        {"browse op", u"browse.close"_s, {}, {}, fails(E::unknownOp, u"browse.close"_s)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DiagramRequest::parse(c.op, c.dsl, c.path), c.expected);
    }
}

TEST(DiagramRequestParseError, TextualForms)
{
    // Kinds with a text print it in quotes and parentheses, the missing ones only their name.
    EXPECT_EQ(describe(Error{E::unknownOp, u"diagram.Open"_s}), uR"(unknownOp("diagram.Open"))"_s);
    EXPECT_EQ(describe(Error{E::invalidPath, u"file://[x"_s}), uR"(invalidPath("file://[x"))"_s);
    EXPECT_EQ(describe(Error{E::missingDSL, {}}), u"missingDSL"_s);
    EXPECT_EQ(describe(Error{E::missingPath, {}}), u"missingPath"_s);
}
