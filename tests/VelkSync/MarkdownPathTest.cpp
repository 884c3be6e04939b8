/*
 * Runs operation names and optional path text through MarkdownPath::parse and compares the
 * complete outcome, request or error, with an expected value. The two helpers build both outcomes
 * as the same Result type, so one table can mix accepted and refused input. A mismatch is printed
 * through the overloads in Printers.h. The last test fixes the text that describe gives for
 * errors.
 */
#include "Printers.h"

#include <VelkSync/MarkdownPath.h>

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk::sync;

namespace {

using Error = MarkdownPath::ParseError;
using E = MarkdownPath::ParseError::Kind;
using Result = velk::Expected<MarkdownPath, Error>;
using Text = std::optional<QString>;

Result ok(MarkdownPath::Kind kind)
{
    return MarkdownPath{std::move(kind)};
}

// Leaving text out gives a null QString, which Qt compares equal to an empty one.
Result fails(E kind, const QString& text = {})
{
    return velk::unexpected(Error{kind, text});
}

} // namespace

TEST(MarkdownPathParse, OperationsAndTheFieldsTheyNeed)
{
    // Relative text is resolved against the current folder, so the expected URLs are built at run
    // time and the table passes from whichever folder the tests start in.
    const QString here = QDir::currentPath();
    const QUrl readme = QUrl::fromLocalFile(u"/work/My Notes/README.md"_s);
    struct Case {
        const char* name;
        QString op;
        Text path;
        Result expected;
    };
    const Case cases[] = {
        {"open absolute", u"md.open"_s, u"/work/My Notes/README.md"_s, ok(MarkdownPath::Open{readme})},
        {"open file url", u"md.open"_s, u"file:///work/My%20Notes/README.md"_s, ok(MarkdownPath::Open{readme})},
        {"open file url unencoded", u"md.open"_s, u"file:///work/My Notes/README.md"_s, ok(MarkdownPath::Open{readme})},
        {"open tilde", u"md.open"_s, u"~/notes.md"_s,
         ok(MarkdownPath::Open{QUrl::fromLocalFile(here + u"/~/notes.md"_s)})},
        {"open upper-case scheme", u"md.open"_s, u"FILE:///work/x.md"_s,
         ok(MarkdownPath::Open{QUrl::fromLocalFile(here + u"/FILE:///work/x.md"_s)})},
        {"open blanks", u"md.open"_s, u" "_s, ok(MarkdownPath::Open{QUrl::fromLocalFile(here + u"/ "_s)})},
        {"open without path", u"md.open"_s, {}, fails(E::missingPath)},
        {"open empty path", u"md.open"_s, u""_s, fails(E::missingPath)},
        {"open bad url", u"md.open"_s, u"file://a b/x.md"_s, fails(E::invalidPath, u"file://a b/x.md"_s)},
        {"close with junk", u"md.close"_s, u"file://[bad"_s, ok(MarkdownPath::Close{})},
        {"read", u"md.read"_s, {}, ok(MarkdownPath::Read{})},
        {"reveal with path", u"md.reveal"_s, u"/x.md"_s, ok(MarkdownPath::Reveal{})},
        {"miscased op", u"md.Open"_s, u"/x.md"_s, fails(E::unknownOp, u"md.Open"_s)},
        {"op with leading blank", u" md.read"_s, {}, fails(E::unknownOp, u" md.read"_s)},
        {"diagram op", u"diagram.open-file"_s, u"/x.md"_s, fails(E::unknownOp, u"diagram.open-file"_s)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MarkdownPath::parse(c.op, c.path), c.expected);
    }
}

TEST(MarkdownPathParse, TildeStaysInThePath)
{
    const auto request = MarkdownPath::parse(u"md.open"_s, u"~/notes.md"_s);
    ASSERT_TRUE(request.has_value());
    const QString path = std::get<MarkdownPath::Open>(request->kind).url.toLocalFile();
    EXPECT_EQ(path, QDir::currentPath() + u"/~/notes.md"_s);
    // Holds even when the tests run from the home folder, because the path then continues with /~/
    // and not with /notes.md.
    EXPECT_FALSE(path.startsWith(QDir::homePath() + u"/notes.md"_s));
}

TEST(MarkdownPathParseError, TextualForms)
{
    EXPECT_EQ(describe(Error{E::unknownOp, u"md.Open"_s}), uR"(unknownOp("md.Open"))"_s);
    EXPECT_EQ(describe(Error{E::invalidPath, u"file://a b/x.md"_s}), uR"(invalidPath("file://a b/x.md"))"_s);
    EXPECT_EQ(describe(Error{E::missingPath, {}}), u"missingPath"_s);
}
