/*
 * Checks syntax colouring from loading the grammars to the colour of single tokens. A highlighter
 * reads its query files from a root folder when it is built, logs what it loaded, and then splits
 * code into coloured runs without changing the text. Tests of normal colouring share one instance.
 * Tests of load failures and capture order copy the query files first, change the JSON query and
 * build their own highlighter on the copy. The last test checks the table from capture names to
 * colours directly.
 */
#include "StyledTextPrinters.h"

#include <VelkDocuments/HighlightColor.h>
#include <VelkDocuments/TreeSitterHighlighter.h>

#include <support/LogCapture.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk::documents {
namespace {

// Relative to a query root, so that it can be joined to the folder of a QueryCopy.
const QString jsonQueries = u"TreeSitterJSON_TreeSitterJSON.bundle/Contents/Resources/queries"_s;

// The built-in query folders, copied to a folder a test may change.
class QueryCopy {
public:
    QueryCopy()
    {
        QDirIterator files(TreeSitterHighlighter::defaultQueryRoot(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString source = files.next();
            // What remains after the root keeps its leading slash, so a file at root + "/a/b.scm"
            // goes to the same "/a/b.scm" below the temporary folder.
            const QString target = root() + source.mid(TreeSitterHighlighter::defaultQueryRoot().size());
            // QFile::copy does not create missing folders, so the path has to exist first.
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(source, target);
        }
    }
    QString root() const { return m_dir.path(); }

private:
    // Deletes the folder with everything in it when the QueryCopy ends, so a test keeps the copy
    // in a local variable while it works on the files.
    QTemporaryDir m_dir;
};

// Built on first use and kept, so the grammars are loaded once for the tests that share it. Tests
// that read the load log build their own instance, because this one may have logged before their
// capture began.
const TreeSitterHighlighter& shared()
{
    static const TreeSitterHighlighter highlighter;
    return highlighter;
}

// The colour of the first occurrence of `needle` in `code`, checked over every one of its characters.
std::optional<ColorRole> colorOf(const StyledText& text, const QString& code, const QString& needle)
{
    // Both this index and the run lengths are in UTF-16 units, so they can be compared directly.
    const qsizetype start = code.indexOf(needle);
    // A token that is not in the code gives nullopt, which cannot be mistaken for the plain
    // colour.
    if (start < 0)
        return std::nullopt;
    const std::optional<ColorRole> first = colorAt(text, start);
    for (qsizetype i = start; i < start + needle.size(); ++i) {
        // A token that is coloured in part also gives nullopt, so a capture that stops short or
        // starts late fails the test.
        if (colorAt(text, i) != first)
            return std::nullopt;
    }
    return first;
}

TEST(TreeSitterHighlighter, LogsTheGrammarsItLoaded)
{
    // Has to exist before the highlighter, which logs while it is being built.
    test::LogCapture log("velk.documents");
    const TreeSitterHighlighter highlighter;
    // The whole log is compared, so an extra line about a grammar that failed would show up too.
    EXPECT_EQ(log.lines(), QStringList{u"TreeSitterHighlighter loaded grammars: json, jsonc, swift"_s});
}

// The token is looked up by its first occurrence, so it must not appear earlier in the code as
// part of something else.
struct TokenCase {
    const char* name;
    QString language;
    QString code;
    QString token;
    ColorRole expected;
};

class Tokens : public testing::TestWithParam<TokenCase> {};

TEST_P(Tokens, TakeTheColourOfTheirCapture)
{
    const TokenCase& c = GetParam();
    const StyledText text = shared().highlight(c.code, c.language);
    // The runs must join to exactly the input; otherwise offsets found in the code would point at
    // the wrong characters.
    EXPECT_EQ(plainText(text), c.code);
    EXPECT_EQ(colorOf(text, c.code, c.token), c.expected);
}

// New text placed early in this sample can change which occurrence a token finds. "String", for
// instance, is found at the parameter type.
const QString swift = uR"(import Foundation
// Greets someone.
func greet(name: String) -> String {
    if name.isEmpty { return "nobody" }
    let count = 42
    return Greeter.format(name, count)
}
)"_s;
const QString json = uR"({"key": "value", "n": 12, "ok": true})"_s;

// The emoji case guards the conversion of offsets. Each of the two emoji takes two UTF-16 units
// but four UTF-8 bytes, so mixing up the units would move the colour away from "func".
INSTANTIATE_TEST_SUITE_P(
    TreeSitterHighlighter, Tokens,
    testing::Values(
        TokenCase{"SwiftFunctionKeyword", u"swift"_s, swift, u"func"_s, ColorRole::syntaxKeyword},
        // "if" is captured as keyword.conditional, which the colour table does not list.
        TokenCase{"SwiftConditionalIsPlain", u"swift"_s, swift, u"if"_s, ColorRole::textPrimary},
        // The grammar captures comments as @comment and then @spell, a name of as many parts that
        // comes later and is not listed, so comments keep the plain colour.
        TokenCase{"SwiftCommentAlsoCapturedAsSpell", u"swift"_s, swift, u"// Greets someone."_s,
                  ColorRole::textPrimary},
        TokenCase{"SwiftString", u"swift"_s, swift, u"\"nobody\""_s, ColorRole::syntaxString},
        TokenCase{"SwiftNumber", u"swift"_s, swift, u"42"_s, ColorRole::syntaxNumber},
        TokenCase{"SwiftType", u"swift"_s, swift, u"String"_s, ColorRole::syntaxType},
        TokenCase{"SwiftCapitalReceiverIsType", u"swift"_s, swift, u"Greeter"_s, ColorRole::syntaxType},
        TokenCase{"SwiftLowerReceiverIsNoType", u"swift"_s, swift, u"name.isEmpty"_s, ColorRole::textPrimary},
        TokenCase{"LanguageInCapitals", u"SWIFT"_s, swift, u"func"_s, ColorRole::syntaxKeyword},
        TokenCase{"EmojiBeforeKeyword", u"swift"_s, u"let s = \"\U0001F600\U0001F600\"; func f() {}"_s, u"func"_s,
                  ColorRole::syntaxKeyword},
        // Keys are captured as string and as string.special.key; the longer name wins and is not listed.
        TokenCase{"JsonKeyIsPlain", u"json"_s, json, u"\"key\""_s, ColorRole::textPrimary},
        TokenCase{"JsonValueIsString", u"json"_s, json, u"\"value\""_s, ColorRole::syntaxString},
        TokenCase{"JsonNumber", u"json"_s, json, u"12"_s, ColorRole::syntaxNumber},
        TokenCase{"JsonTrueIsPlain", u"json"_s, json, u"true"_s, ColorRole::textPrimary},
        TokenCase{"JsoncUsesJson", u"jsonc"_s, json, u"12"_s, ColorRole::syntaxNumber}),
    [](const testing::TestParamInfo<TokenCase>& info) { return info.param.name; });

TEST(TreeSitterHighlighter, UnknownLanguagesComeOutPlain)
{
    const QString code = u"func f() { return 1 }"_s;
    // The language has to match as a whole, so "swift title=x" is as unknown as a missing name.
    for (const QString& language : {u"js"_s, u"python"_s, QString(), u"swift title=x"_s}) {
        const StyledText text = shared().highlight(code, language);
        ASSERT_EQ(text.size(), 1) << language.toStdString();
        EXPECT_EQ(text[0].text, code);
        EXPECT_EQ(text[0].color, ColorRole::textPrimary);
    }
}

TEST(TreeSitterHighlighter, EmptyCodeGivesEmptyText)
{
    // Empty code gives no run at all, not one empty run.
    EXPECT_TRUE(shared().highlight(QString(), u"swift"_s).isEmpty());
}

TEST(TreeSitterHighlighter, MissingQueryFolderLeavesTheGrammarOutAndItsCodePlain)
{
    const QueryCopy queries;
    // Changes the copy alone; the built-in folder stays whole for the other tests.
    ASSERT_TRUE(QDir(queries.root() + u"/TreeSitterJSON_TreeSitterJSON.bundle"_s).removeRecursively());
    test::LogCapture log("velk.documents");
    const TreeSitterHighlighter highlighter(queries.root());

    const QStringList lines = log.lines();
    // Fatal on a mismatch, since both lines are read by index below.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(u"tree-sitter JSON: failed to load — "_s)) << lines[0].toStdString();
    // jsonc is gone together with json, as it relies on the same grammar, while Swift is
    // unaffected.
    EXPECT_EQ(lines[1], u"TreeSitterHighlighter loaded grammars: swift"_s);
    const StyledText text = highlighter.highlight(json, u"json"_s);
    ASSERT_EQ(text.size(), 1);
    EXPECT_EQ(text[0].color, ColorRole::textPrimary);
    EXPECT_EQ(colorOf(highlighter.highlight(swift, u"swift"_s), swift, u"func"_s), ColorRole::syntaxKeyword);
}

TEST(TreeSitterHighlighter, FolderWithoutHighlightsQueryLeavesTheGrammarOut)
{
    const QueryCopy queries;
    // The folder itself stays, so this takes a different path from a missing one and logs a
    // different message.
    ASSERT_TRUE(QFile::remove(queries.root() + u"/"_s + jsonQueries + u"/highlights.scm"_s));
    test::LogCapture log("velk.documents");
    const TreeSitterHighlighter highlighter(queries.root());

    EXPECT_EQ(log.lines(), (QStringList{u"tree-sitter JSON: no highlights query in bundle"_s,
                                        u"TreeSitterHighlighter loaded grammars: swift"_s}));
    // One run for the whole code means that it was left plain.
    EXPECT_EQ(highlighter.highlight(json, u"json"_s).size(), 1);
}

TEST(TreeSitterHighlighter, QueryThatDoesNotCompileIsAFailureToLoad)
{
    const QueryCopy queries;
    QFile broken(queries.root() + u"/"_s + jsonQueries + u"/highlights.scm"_s);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("(no_such_node) @oops");
    // Flushes the text to disk; without it the highlighter could read a file that is still empty.
    broken.close();
    test::LogCapture log("velk.documents");
    const TreeSitterHighlighter highlighter(queries.root());

    // Fatal on an empty log, because the first line is read by index next.
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_TRUE(log.lines()[0].startsWith(u"tree-sitter JSON: failed to load — "_s));
    EXPECT_TRUE(log.lines()[0].contains(u"unknown node type"_s)) << log.lines()[0].toStdString();
}

// Replaces the whole query, so the captures in the source given here are the only ones for JSON.
// It must run before the highlighter is built on this copy.
void writeJsonQuery(const QueryCopy& queries, const QByteArray& source)
{
    QFile file(queries.root() + u"/"_s + jsonQueries + u"/highlights.scm"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(source);
}

// Of two captures of one node, the name with more parts is applied last, wherever the query puts it.
TEST(TreeSitterHighlighter, LongerCaptureNameWinsOnTheSameNode)
{
    // The two-part name is variable.parameter, and the plain colour expected below is its result.
    // Trying both orders shows that the position in the query does not decide.
    for (const QByteArray& query : {QByteArray("(number) @variable.parameter\n(number) @comment\n"),
                                    QByteArray("(number) @comment\n(number) @variable.parameter\n")}) {
        // A fresh copy for each pass keeps the passes independent.
        const QueryCopy queries;
        writeJsonQuery(queries, query);
        const TreeSitterHighlighter highlighter(queries.root());
        EXPECT_EQ(colorOf(highlighter.highlight(u"[7]"_s, u"json"_s), u"[7]"_s, u"7"_s), ColorRole::textPrimary)
            << query.toStdString();
    }
}

// Of captures in the same place with names of one length, the later pattern wins.
TEST(TreeSitterHighlighter, LaterPatternWinsAmongEquals)
{
    const QueryCopy queries;
    // Both names have one part, so length gives no winner and the second pattern sets the colour.
    writeJsonQuery(queries, "(number) @string\n(number) @type\n");
    const TreeSitterHighlighter highlighter(queries.root());
    EXPECT_EQ(colorOf(highlighter.highlight(u"[7]"_s, u"json"_s), u"[7]"_s, u"7"_s), ColorRole::syntaxType);
}

TEST(HighlightColor, MatchesWholeNamesOnly)
{
    // A listed name does not cover the names below it: "keyword" and "keyword.function" have a
    // colour, "keyword.conditional" does not. A name that is not found gets the primary text
    // colour, so an unlisted capture looks like uncaptured code.
    const std::pair<QString, ColorRole> cases[] = {
        {u"keyword"_s, ColorRole::syntaxKeyword},
        {u"keyword.function"_s, ColorRole::syntaxKeyword},
        {u"keyword.conditional"_s, ColorRole::textPrimary},
        {u"punctuation"_s, ColorRole::textSecondary},
        {u"punctuation.bracket"_s, ColorRole::textPrimary},
        {u"string.quoted"_s, ColorRole::syntaxString},
        {u"string.special.key"_s, ColorRole::textPrimary},
        {u"constant.numeric"_s, ColorRole::syntaxNumber},
        {u"function.method"_s, ColorRole::syntaxFunction},
        {u"type.builtin"_s, ColorRole::syntaxType},
        {u"comment.line"_s, ColorRole::textSecondary},
        {u"operator"_s, ColorRole::textSecondary},
    };
    for (const auto& [name, role] : cases)
        EXPECT_EQ(highlightColor(name), role) << name.toStdString();
}

} // namespace
} // namespace velk::documents
