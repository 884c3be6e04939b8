/*
 * Checks how a process or a command line is mapped to an agent kind. Process cases run through one
 * parameterized test that passes an executable path and its arguments to the classifier, with
 * nullopt meaning no agent. Command lines are tested separately, since they follow a narrower rule
 * that looks at the first word alone. The last test covers descendant equality and the set of
 * interpreter names.
 */
#include <VelkDetect/Classifier.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk::detect;

namespace {

struct ProcessCase {
    // Becomes the suffix of the generated test name, so it must be unique within the suite and
    // hold only letters, digits or underscores.
    const char* name;
    QString executable;
    QStringList args;
    std::optional<AgentKind> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ProcessCase; failures then show the case name instead of raw bytes.
void PrintTo(const ProcessCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClassifyProcess : public testing::TestWithParam<ProcessCase> { };

TEST_P(ClassifyProcess, FindsTheAgentAProcessIs)
{
    const ProcessCase& c = GetParam();
    EXPECT_EQ(Classifier::classify(c.executable, c.args), c.expected);
}

// For an interpreter, the script may sit at index 1 or 2 of the arguments: "deno run /x/codex"
// matches at index 2, while "node --a --b /usr/local/bin/claude" has it at index 3 and gives
// nullopt.
INSTANTIATE_TEST_SUITE_P(Cases, ClassifyProcess,
    testing::Values(
        ProcessCase{"ExecutableNameFoldsCase", u"/opt/homebrew/bin/Claude"_s, {u"whatever"_s}, AgentKind::claudeCode},
        ProcessCase{"EachRawValueAsExecutable", u"/usr/bin/cursor-agent"_s, {}, AgentKind::cursor},
        ProcessCase{"TrailingSlashIgnored", u"/usr/bin/opencode/"_s, {}, AgentKind::openCode},
        ProcessCase{"NearNamesMatchNothing", u"/usr/bin/claude.js"_s, {u"claude-code"_s, u"codex2"_s}, std::nullopt},
        ProcessCase{"NodeScriptSecondArgument", u"/usr/local/bin/node"_s,
            {u"node"_s, u"/Users/u/.npm-global/bin/codex"_s, u"--full-auto"_s}, AgentKind::codex},
        ProcessCase{"NodeScriptAfterOneOption", u"/usr/local/bin/node"_s,
            {u"node"_s, u"--no-warnings"_s, u"/usr/local/lib/opencode"_s}, AgentKind::openCode},
        ProcessCase{"FourthArgumentNeverSearched", u"/usr/local/bin/node"_s,
            {u"node"_s, u"--a"_s, u"--b"_s, u"/usr/local/bin/claude"_s}, std::nullopt},
        ProcessCase{"BunAndDenoAreInterpreters", u"/home/u/.bun/bin/bun"_s, {u"bun"_s, u"/x/CLAUDE"_s}, AgentKind::claudeCode},
        ProcessCase{"InterpreterNameFoldsCase", u"/usr/bin/Deno"_s, {u"deno"_s, u"run"_s, u"/x/codex"_s}, AgentKind::codex},
        ProcessCase{"PythonIsNoInterpreterHere", u"/usr/bin/python3"_s, {u"python3"_s, u"/x/claude"_s}, std::nullopt},
        ProcessCase{"ProgramNameOfAnyExecutable", u"/bin/zsh"_s, {u"claude"_s}, AgentKind::claudeCode},
        ProcessCase{"ProgramNameAsPath", u"/usr/bin/node"_s, {u"/opt/tools/Cursor-Agent"_s}, AgentKind::cursor},
        ProcessCase{"EmptyExecutableNoArguments", u""_s, {}, std::nullopt},
        ProcessCase{"InterpreterWithOnlyItsName", u"/usr/bin/node"_s, {u"node"_s}, std::nullopt},
        ProcessCase{"NonAsciiNameMatchesNothing", u"/x/clаude"_s, {u"clаude"_s}, std::nullopt}),
    [](const testing::TestParamInfo<ProcessCase>& info) { return std::string(info.param.name); });

TEST(ClassifyCommandLine, TakesTheFirstSpaceSeparatedWord)
{
    struct Case {
        QString commandLine;
        std::optional<AgentKind> expected;
    };
    // Leading spaces are skipped and the path is dropped before a case-insensitive match, so "
    // /usr/local/bin/CURSOR-AGENT  -p" gives cursor.
    const Case cases[] = {
        {u"claude --resume"_s, AgentKind::claudeCode},
        {u"  /usr/local/bin/CURSOR-AGENT  -p"_s, AgentKind::cursor},
        {u"opencode"_s, AgentKind::openCode},
        {u""_s, std::nullopt},
        {u"    "_s, std::nullopt},
        {u"codex\t--x"_s, std::nullopt}, // a tab is part of the word
        {u"npx claude"_s, std::nullopt}, // no interpreter rule for command lines
        {u"node /x/bin/codex"_s, std::nullopt},
        {u"sh -c claude"_s, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine.toStdString());
        EXPECT_EQ(Classifier::classifyCommandLine(c.commandLine), c.expected);
    }
}

TEST(Classifier, DescendantsCompareFieldByField)
{
    const Classifier::Descendant a{u"/usr/bin/vite"_s, {u"vite"_s}, 5173, 3};
    EXPECT_EQ(a, (Classifier::Descendant{u"/usr/bin/vite"_s, {u"vite"_s}, 5173, 3}));
    // Each unequal case changes a single field, so a comparison that left out that field would
    // fail here.
    EXPECT_NE(a, (Classifier::Descendant{u"/usr/bin/vite"_s, {u"vite"_s}, std::nullopt, 3}));
    EXPECT_NE(a, (Classifier::Descendant{u"/usr/bin/vite"_s, {u"vite"_s}, 5173, 4}));
    EXPECT_EQ(Classifier::scriptInterpreters(), (QSet<QString>{u"node"_s, u"bun"_s, u"deno"_s}));
}

} // namespace
