/*
 * Checks how the detector turns a terminal screen, a list of lines with the bottom line last, into
 * a signal that a program is waiting for the user. Screens take two paths: detect runs a table of
 * fifteen patterns over the bottom lines, while detectTrailingPrompt and findTrailingPrompt judge
 * by shape, looking at the last line that is not empty or at a numbered menu with a pointer.
 * Tables of named screens feed the parameterised test bodies, and plain tests cover rule order,
 * line limits, matching cost and odd input. Rule numbers are positions in the pattern table, so
 * reordering it changes the numbers expected here.
 */
#include <Velk/Detection/AttentionDetector.h>

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using velk::AttentionDetector;
using velk::AttentionKind;
using velk::AttentionSignal;

// Readable strings in failure messages.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// What each rule of the table puts into its signals, apart from the question.
struct RuleOutput {
    AttentionKind kind;
    QString description;
    // Set for rules 1, 2, 8 and 14 and std::nullopt for the rest. The comparison in expectRule
    // tells a missing context from an empty string, so the two must not be swapped.
    std::optional<QString> programContext;
    // Empty where the rule brings no choices of its own; expectRule then expects the choices read
    // off the screen.
    QStringList options;
};

// The number is the pattern's index in the detector's table plus one, so 8 stands for
// patterns()[7]. Moving a pattern means renumbering the cases here and the screens that name the
// rule.
RuleOutput ruleOutput(int rule)
{
    using enum AttentionKind;
    // Rules 3 and 13 share these capitalised labels, while the ssh rules 1 and 2 expect lower
    // case. QStringList compares with case, so the two spellings are not interchangeable.
    const QStringList yesNoOptions{u"Yes"_s, u"No"_s};
    switch (rule) {
    case 1: return {generalInput, u"SSH host key verification"_s, u"ssh"_s, {u"yes"_s, u"no"_s}};
    case 2: return {generalInput, u"Unknown SSH host"_s, u"ssh"_s, {u"yes"_s, u"no"_s}};
    case 3: return {AttentionKind::yesNo, u"Yes/No prompt"_s, std::nullopt, yesNoOptions};
    case 4:
    case 5: return {password, u"Password required"_s, std::nullopt, {}};
    case 6:
    case 7: return {confirmation, u"Confirmation needed"_s, std::nullopt, {}};
    case 8: return {generalInput, u"Permission requested"_s, u"claude code"_s, {u"Allow"_s, u"Deny"_s}};
    case 9: return {confirmation, u"Permission requested"_s, std::nullopt, {}};
    case 10: return {generalInput, u"Trust prompt"_s, std::nullopt, {u"Trust"_s, u"Don't trust"_s}};
    case 11:
    case 12: return {interactiveMenu, u"Interactive selection"_s, std::nullopt, {}};
    case 13: return {AttentionKind::yesNo, u"Package install confirmation"_s, std::nullopt, yesNoOptions};
    case 14: return {password, u"sudo password required"_s, u"sudo"_s, {}};
    case 15: return {generalInput, u"Waiting for keypress"_s, std::nullopt, {}};
    }
    // Reached for a number outside 1 to 15, such as the 0 that marks a screen without a match. A
    // fatal assertion needs a void function, so this records a plain failure and hands back an
    // empty output for the caller to compare.
    ADD_FAILURE() << "no rule " << rule;
    return {};
}

// The rule a signal came from, told by the fields the rules give; rules with the same fields
// (4 and 5, 6 and 7, 11 and 12) are told apart by the screens chosen in the tests.
void expectRule(const std::optional<AttentionSignal>& signal, int rule, const QStringList& menu = {})
{
    // A failed ASSERT leaves this helper and not the test that called it. That is why
    // RecognisesTheScreen asserts the signal again before it reads more fields.
    ASSERT_TRUE(signal.has_value()) << "expected rule " << rule;
    const RuleOutput expected = ruleOutput(rule);
    EXPECT_EQ(signal->kind, expected.kind);
    EXPECT_EQ(signal->description, expected.description);
    EXPECT_EQ(signal->programContext, expected.programContext);
    // Fixed options win over the menu argument. Rule 12 has none, so a radio list must yield its
    // rows, say npm, pnpm and yarn; for rule 8 the expected list stays Allow and Deny, and a menu
    // passed along would not be compared.
    EXPECT_EQ(signal->options, expected.options.isEmpty() ? menu : expected.options);
    // Tells the pattern table from the shape-based path, whose signals carry Source::heuristic.
    EXPECT_EQ(signal->source, AttentionSignal::Source::pattern);
    EXPECT_EQ(signal->debugReason, std::nullopt);
}

// One screen and the signal expected from it. With rule 0 the test stops after finding no signal,
// so the trigger line and question of such cases stay empty and are not compared.
struct ScreenCase {
    // Becomes part of the test's name through the lambda at the end of each suite, so it has to be
    // unique within the suite and hold nothing but ASCII letters, digits and underscores, as
    // GoogleTest demands.
    const char* name;
    QStringList screen;
    int rule; // 0: no rule matches
    // Compared exactly as the screen has it, with trailing blanks and box borders. For radio rows,
    // and for numbered rows under a question, this is the line that asks and not a row of the
    // list.
    QString triggerLine;
    // Mostly the trigger line without outer blanks and borders: "│ Pick a target:   │" becomes
    // "Pick a target:", while a leading "◆" stays. Rules 1 and 15 put their own wording here, so
    // "press ENTER to open the browser" gives "Press Enter to continue".
    std::optional<QString> question;
    // The choices under the question (numbered or radio rows), its options where the rule gives none.
    QStringList menu = {};
};

// GoogleTest finds this overload by the namespace of its argument and prints the case's name in
// place of a dump of the struct's bytes.
void PrintTo(const ScreenCase& c, std::ostream* os)
{
    *os << c.name;
}

// GoogleTest builds a new fixture for each case, so no detector carries anything over from one
// screen to the next. Both the Programs and the NonAscii suite run through it.
class RuleTable : public testing::TestWithParam<ScreenCase> {
protected:
    AttentionDetector detector;
};

// Runs the whole screen through detect, checks the fields that depend on the rule alone in
// expectRule, then the two that depend on the screen's text.
TEST_P(RuleTable, RecognisesTheScreen)
{
    const ScreenCase& c = GetParam();
    const auto signal = detector.detect(c.screen);
    if (c.rule == 0) {
        // The message reads the signal without a check, which holds because GoogleTest evaluates
        // the streamed part on failure alone, and failure here means that there is a signal.
        EXPECT_FALSE(signal.has_value()) << "matched " << signal->description.toStdString();
        return;
    }
    expectRule(signal, c.rule, c.menu);
    ASSERT_TRUE(signal);
    EXPECT_EQ(signal->triggerLine, c.triggerLine);
    EXPECT_EQ(signal->question, c.question);
}

// Screens as the programs print them, bottom line last.
INSTANTIATE_TEST_SUITE_P(Programs, RuleTable,
    testing::Values(
        ScreenCase{"SshHostKey",
            {u"$ ssh git@github.com"_s,
                u"The authenticity of host 'github.com (140.82.121.4)' can't be established."_s,
                u"ED25519 key fingerprint is SHA256:+DiY3wvvV6TuJJhbpZisF/zLDA0zPMSvHdkr4UvCOqU."_s,
                u"This key is not known by any other names"_s,
                u"Are you sure you want to continue connecting (yes/no/[fingerprint])? "_s},
            1, u"Are you sure you want to continue connecting (yes/no/[fingerprint])? "_s,
            u"Continue connecting to unknown host?"_s},
        ScreenCase{"SshUnknownHostStillPrinting",
            {u"The authenticity of host '[10.0.0.5]:2222 ([10.0.0.5]:2222)' can't be established."_s,
                u"ECDSA key fingerprint is SHA256:Xq3sV1mBk0pZ8yH2fR7tLw9cNdE4uJ6aG5oI1hK3lMs."_s},
            2, u"The authenticity of host '[10.0.0.5]:2222 ([10.0.0.5]:2222)' can't be established."_s,
            u"The authenticity of host '[10.0.0.5]:2222 ([10.0.0.5]:2222)' can't be established."_s},
        ScreenCase{"AptInstall",
            {u"The following NEW packages will be installed:"_s, u"  ripgrep"_s,
                u"0 upgraded, 1 newly installed, 0 to remove and 3 not upgraded."_s,
                u"Need to get 1,520 kB of archives."_s,
                u"After this operation, 5,120 kB of additional disk space will be used."_s,
                u"Do you want to continue? [Y/n] "_s},
            3, u"Do you want to continue? [Y/n] "_s, u"Do you want to continue? [Y/n]"_s},
        ScreenCase{"SshPassword", {u"$ ssh alice@192.168.1.20"_s, u"alice@192.168.1.20's password: "_s}, 4,
            u"alice@192.168.1.20's password: "_s, u"alice@192.168.1.20's password:"_s},
        ScreenCase{"GitPushKeyPassphrase",
            {u"$ git push origin main"_s, u"Enter passphrase for key '/home/alice/.ssh/id_ed25519': "_s}, 5,
            u"Enter passphrase for key '/home/alice/.ssh/id_ed25519': "_s,
            u"Enter passphrase for key '/home/alice/.ssh/id_ed25519':"_s},
        ScreenCase{"AgentEditMenu",
            {u" Edit file src/main.py"_s, u" Do you want to make this edit to main.py?"_s, u" ❯ 1. Yes"_s,
                u"   2. Yes, allow all edits during this session (shift+tab)"_s,
                u"   3. No, and tell the agent what to do differently (esc)"_s},
            6, u" Do you want to make this edit to main.py?"_s, u"Do you want to make this edit to main.py?"_s,
            {u"1. Yes"_s, u"2. Yes, allow all edits during this session (shift+tab)"_s,
                u"3. No, and tell the agent what to do differently (esc)"_s}},
        ScreenCase{"NpxInstall",
            {u"$ npx create-vite@latest"_s, u"Need to install the following packages:"_s, u"create-vite@5.2.3"_s,
                u"Ok to proceed? (y) "_s},
            7, u"Ok to proceed? (y) "_s, u"Ok to proceed? (y)"_s},
        ScreenCase{"AgentNumberedPermissionMenu",
            {u"Tool use requested: Bash(npm test)"_s, u"  1. Allow"_s, u"  2. Deny"_s}, 8, u"  2. Deny"_s,
            u"2. Deny"_s},
        ScreenCase{"PermissionMenuWithoutNumbers", {u"Allow"_s, u"Deny"_s, u""_s}, 8, u"Deny"_s, u"Deny"_s},
        ScreenCase{"GrantAccess", {u"? Grant write access to /home/alice/project/src"_s}, 9,
            u"? Grant write access to /home/alice/project/src"_s, u"? Grant write access to /home/alice/project/src"_s},
        ScreenCase{"WorkspaceTrust", {u"  Workspace Trust Required"_s, u"  ▶ Trust this workspace"_s, u"    Quit"_s},
            10, u"  ▶ Trust this workspace"_s, u"▶ Trust this workspace"_s},
        ScreenCase{"ArrowKeyMenu",
            {u"? Pick a framework: (Use arrow keys)"_s, u"❯ React"_s, u"  Vue"_s, u"  Svelte"_s}, 11,
            u"? Pick a framework: (Use arrow keys)"_s, u"? Pick a framework: (Use arrow keys)"_s},
        ScreenCase{"ArrowGlyphMenu", {u"  main"_s, u"> feature/login"_s, u"Use ↑↓ to move, enter to select"_s},
            11, u"Use ↑↓ to move, enter to select"_s, u"Use ↑↓ to move, enter to select"_s},
        // A radio list asks the line above it, not its last option.
        ScreenCase{"RadioList", {u"◆  Which package manager?"_s, u"  ◉ npm"_s, u"  ◯ pnpm"_s, u"  ◯ yarn"_s}, 12,
            u"◆  Which package manager?"_s, u"◆  Which package manager?"_s, {u"npm"_s, u"pnpm"_s, u"yarn"_s}},
        ScreenCase{"RadioListUnderAColon",
            {u"$ deploy"_s, u"Pick a target:"_s, u"  ● staging"_s, u"  ○ production"_s, u"  ◯ local"_s}, 12,
            u"Pick a target:"_s, u"Pick a target:"_s, {u"staging"_s, u"production"_s, u"local"_s}},
        ScreenCase{"FilledAndEmptyCircleOptions", {u"Install dependencies?"_s, u"● Yes"_s, u"○ No"_s, u"esc to cancel"_s},
            12, u"Install dependencies?"_s, u"Install dependencies?"_s, {u"Yes"_s, u"No"_s}},
        ScreenCase{"ParenthesisedNumbersUnderAQuestion",
            {u"Do you want to overwrite it?"_s, u"1) overwrite"_s, u"2) keep both"_s, u"3) skip"_s}, 6,
            u"Do you want to overwrite it?"_s, u"Do you want to overwrite it?"_s,
            {u"1. overwrite"_s, u"2. keep both"_s, u"3. skip"_s}},
        // Agents draw their menus inside a box, or beside a rail, with a pointer on the row the selection is on.
        ScreenCase{"RadioListInABox",
            {u"╭──────────────────╮"_s,
                u"│ Pick a target:   │"_s, u"│ ◉ staging        │"_s,
                u"│ ◯ production     │"_s, u"│ ◯ local          │"_s,
                u"╰──────────────────╯"_s},
            12, u"│ Pick a target:   │"_s, u"Pick a target:"_s, {u"staging"_s, u"production"_s, u"local"_s}},
        ScreenCase{"RadioListInABoxWithAPointerAndABlankRow",
            {u"│ Pick a target:     │"_s, u"│                    │"_s,
                u"│ ❯ ◉ staging        │"_s, u"│   ◯ production     │"_s,
                u"│   ◯ local          │"_s},
            12, u"│ Pick a target:     │"_s, u"Pick a target:"_s, {u"staging"_s, u"production"_s, u"local"_s}},
        ScreenCase{"RadioListBesideARail",
            {u"◆  Which package manager?"_s, u"│  ● npm"_s, u"│  ○ pnpm"_s, u"│  ○ yarn"_s, u"└"_s},
            12, u"◆  Which package manager?"_s, u"◆  Which package manager?"_s, {u"npm"_s, u"pnpm"_s, u"yarn"_s}},
        ScreenCase{"NumberedMenuInABox",
            {u"╭─────────────────────────╮"_s, u"│ Do you want to proceed? │"_s,
                u"│ ❯ 1. Yes                │"_s, u"│   2. No                 │"_s, u"╰─────────────────────────╯"_s},
            6, u"│ Do you want to proceed? │"_s, u"Do you want to proceed?"_s, {u"1. Yes"_s, u"2. No"_s}},
        ScreenCase{"NumberedMenuInABoxUnderABlankRow",
            {u"│ Do you want to proceed? │"_s, u"│                         │"_s,
                u"│ ❯ 1. Yes                │"_s, u"│   2. No                 │"_s},
            6, u"│ Do you want to proceed? │"_s, u"Do you want to proceed?"_s, {u"1. Yes"_s, u"2. No"_s}},
        ScreenCase{"ProgressInABoxIsNoMenu",
            {u"│ > build the app     │"_s, u"│ ● Reading files     │"_s, u"│ ○ Compiling / ...   │"_s}, 0, {}, {}},
        ScreenCase{"ProgressAboveAStatusCircleIsNoMenu", {u"● Reading files"_s, u"○ Compiling / ..."_s}, 0, {}, {}},
        ScreenCase{"ProgressUnderACommandIsNoMenu",
            {u"> build the app"_s, u"● Reading files"_s, u"○ Compiling / ..."_s}, 0, {}, {}},
        ScreenCase{"CircleRowsAwayFromTheQuestionAreNoMenu",
            {u"Pick a target:"_s, u"(space to select)"_s, u"● staging"_s, u"○ production"_s}, 0, {}, {}},
        ScreenCase{"AgentProgressBulletIsNoMenu",
            {u"> fix the failing test"_s, u"● Editing 3 files…"_s, u"  ⎿  src/main.py"_s}, 0, {}, {}},
        ScreenCase{"ProgressBulletsWithoutAnEmptyCircleAreNoMenu",
            {u"● Now let me run the tests"_s, u"● Bash(npm test)"_s, u"  ⎿  Running…"_s}, 0, {}, {}},
        ScreenCase{"DevServerStatusCircleIsNoMenu", {u"  ▲ Next.js 14.2.3"_s, u"○ Compiling / ..."_s}, 0, {}, {}},
        ScreenCase{"Sudo", {u"$ sudo apt update"_s, u"[sudo] password for alice: "_s}, 14,
            u"[sudo] password for alice: "_s, u"[sudo] password for alice:"_s},
        ScreenCase{"SudoRetry", {u"Sorry, try again."_s, u"[sudo] password for alice:"_s}, 14,
            u"[sudo] password for alice:"_s, u"[sudo] password for alice:"_s},
        ScreenCase{"PressAnyKey", {u"Setup finished."_s, u"Press any key to continue . . ."_s}, 15,
            u"Press any key to continue . . ."_s, u"Press Enter to continue"_s},
        ScreenCase{"PressEnter", {u"press ENTER to open the browser"_s}, 15, u"press ENTER to open the browser"_s,
            u"Press Enter to continue"_s},
        ScreenCase{"GitCredentialIsForTheHeuristic",
            {u"$ git push"_s, u"Username for 'https://github.com': "_s}, 0, {}, {}},
        ScreenCase{"ShellPrompt", {u"alice@box:~/src/velk$ ls"_s, u"build  CMakeLists.txt  src"_s,
                                      u"alice@box:~/src/velk$ "_s}, 0, {}, {}},
        ScreenCase{"EmptyScreen", {}, 0, {}, {}},
        ScreenCase{"OnlyEmptyLines", {u""_s, u""_s, u""_s}, 0, {}, {}}),
    [](const testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

// Non-ASCII lines: the patterns are ICU expressions, whose \s, \d and \b are Unicode-aware.
INSTANTIATE_TEST_SUITE_P(NonAscii, RuleTable,
    testing::Values(
        ScreenCase{"NoBreakSpaceEndsPasswordPrompt", {u"alice@host's password:\u00a0"_s}, 4,
            u"alice@host's password:\u00a0"_s, u"alice@host's password:"_s},
        ScreenCase{"IdeographicSpaceEndsPasswordPrompt", {u"ログイン password:\u3000"_s}, 4,
            u"ログイン password:\u3000"_s, u"ログイン password:"_s},
        ScreenCase{"LocalisedSudo", {u"[sudo] Passwort für alice: "_s}, 14, u"[sudo] Passwort für alice: "_s,
            u"[sudo] Passwort für alice:"_s},
        ScreenCase{"FullWidthDigitIsADigit", {u"１. Allow"_s}, 8, u"１. Allow"_s, u"１. Allow"_s},
        ScreenCase{"ArabicIndicDigitIsADigit", {u"٢. Deny"_s}, 8, u"٢. Deny"_s, u"٢. Deny"_s},
        ScreenCase{"NoBreakSpaceAfterNumber", {u"1.\u00a0Allow once"_s}, 8, u"1.\u00a0Allow once"_s,
            u"1.\u00a0Allow once"_s},
        ScreenCase{"LetterAfterDenyIsNoWordBoundary", {u"  Denyß"_s}, 0, {}, {}},
        ScreenCase{"AccentedLetterAfterAllowIsNoWordBoundary", {u"Allowé once"_s}, 0, {}, {}},
        ScreenCase{"NoBreakSpaceAfterBullet", {u"Continuer :"_s, u"○\u00a0Non"_s, u"●\u00a0Oui"_s}, 12,
            u"Continuer :"_s, u"Continuer :"_s, {u"Non"_s, u"Oui"_s}},
        ScreenCase{"IdeographicSpaceBeforeBullet", {u"続けますか?"_s, u"\u3000● はい"_s, u"\u3000○ いいえ"_s}, 12,
            u"続けますか?"_s, u"続けますか?"_s, {u"はい"_s, u"いいえ"_s}},
        ScreenCase{"GermanAptPromptMatchesNoRule", {u"Möchten Sie fortfahren? [J/n] "_s}, 0, {}, {}},
        ScreenCase{"SpanishAptPromptMatchesNoRule", {u"¿Desea continuar? [S/n] "_s}, 0, {}, {}},
        ScreenCase{"LineSeparatorEndsALine", {u"Password:\u2028(typing is hidden)"_s}, 4,
            u"Password:\u2028(typing is hidden)"_s, u"Password:\u2028(typing is hidden)"_s},
        ScreenCase{"DotStopsAtLineSeparator", {u"grant\u2028access"_s}, 0, {}, {}}),
    [](const testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

TEST(AttentionDetector, CompilesAllFifteenRules)
{
    AttentionDetector detector;
    // Fatal, because the count ties rule numbers to positions: with a pattern added or removed,
    // the rule numbers in the other tests would point at the wrong patterns.
    ASSERT_EQ(detector.patterns().size(), 15);
    for (const auto& rule : detector.patterns()) {
        SCOPED_TRACE(rule.regex.pattern().toStdString());
        EXPECT_TRUE(rule.regex.isValid());
        // The tests lean on all three flags. Ignoring case lets "press ENTER" match, multiline
        // mode lets ^ and $ match at breaks inside one string, and Unicode properties make \s
        // accept U+3000 and \d accept "１". testFlags asks for every flag given, not just one of
        // them.
        EXPECT_TRUE(rule.regex.patternOptions().testFlags(QRegularExpression::CaseInsensitiveOption
            | QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption));
    }
}

// Every line of up to `maxPieces` pieces taken from `pieces`, the empty line included.
QStringList linesOf(const QStringList& pieces, int maxPieces)
{
    // Starts from the empty line, so zero pieces still give one entry. Two pieces a and b with a
    // maximum of 2 give seven lines: the empty one, a, b, aa, ab, ba and bb. The count grows as a
    // power: eight pieces up to length 5 make 37,449 lines and nine make 66,430, so a longer limit
    // quickly gets slow.
    QStringList lines{QString()};
    QStringList shorter = lines;
    for (int length = 1; length <= maxPieces; ++length) {
        QStringList longer;
        // Both lists share their data at first, and a range loop over a non-const Qt container may
        // detach, which would copy the list for nothing; as_const prevents that.
        for (const QString& line : std::as_const(shorter)) {
            for (const QString& piece : pieces)
                longer.append(line + piece);
        }
        lines += longer;
        // Just the lines of the current length are carried into the next round. Extending the
        // whole of lines again would add the shorter ones a second time.
        shorter = std::move(longer);
    }
    return lines;
}

// A possessive run gives nothing back once it has matched, which keeps matching cheap but can lose
// matches that a plain run would find. So rules 4 and 8 are compared with their plain spelling on
// every short line that a small alphabet can form.
TEST(AttentionDetector, RulesWithPossessiveRunsMatchTheLinesTheirPlainFormMatches)
{
    AttentionDetector detector;
    // The plain forms are compiled with the detector's own options, so a difference in the result
    // can come from the pattern text alone.
    const auto options = detector.patterns().value(0).regex.patternOptions();
    const struct {
        int rule;
        QString plainForm;
        // Chosen to reach each part of the pattern and its limits: several kinds of blank, line
        // breaks, the keyword, the optional colon or number, and an x that spoils a match. For
        // rule 4 "pin :" matches, "pin:x" does not, and "pin:x" followed by a newline and "pin"
        // does again.
        QStringList pieces;
    } cases[] = {
        {4, uR"((?:password|passphrase|PIN|secret)[\s]*:?\s*$)"_s,
            {u" "_s, u"\t"_s, u"\u3000"_s, u":"_s, u"x"_s, u"\n"_s, u"\u2028"_s, u"pin"_s}},
        {8, uR"(^\s*\d?\.?\s*(Allow|Deny)\b)"_s,
            {u" "_s, u"\t"_s, u"1"_s, u"."_s, u"x"_s, u"\n"_s, u"\u2028"_s, u"Allow"_s, u"deny"_s}},
    };
    for (const auto& c : cases) {
        // Rule numbers start at 1 and the list at 0, so rule 4 is entry 3.
        const QRegularExpression possessive = detector.patterns().value(c.rule - 1).regex;
        // (*ANY) has to stand at the very start of the pattern. It makes PCRE2 accept any Unicode
        // line break as a newline, so that $ also matches before U+2028, as the
        // LineSeparatorEndsALine screen expects of rule 4.
        const QRegularExpression plain(u"(*ANY)"_s + c.plainForm, options);
        ASSERT_TRUE(plain.isValid());
        int matched = 0;
        for (const QString& line : linesOf(c.pieces, 5)) {
            const bool expected = plain.match(line).hasMatch();
            matched += expected;
            // Fatal, so that one wrong pattern reports its first differing line and not thousands
            // of them.
            ASSERT_EQ(possessive.match(line).hasMatch(), expected) << "rule " << c.rule << " on \""
                                                                   << line.toStdString() << '"';
        }
        // The alphabet reaches both outcomes often.
        EXPECT_GT(matched, 1000);
    }
}

// A line one program can fill: 1,000 columns of blanks, or of one word over and over.
QStringList longLines()
{
    // Each line has 994 to 1,000 characters. The closing x matters: after "password" and 991
    // blanks the end of line that the pattern wants is not there, which tempts a backtracking
    // pattern to retry every shorter run of blanks. The repeated words offer a new starting point
    // every few columns.
    return {QString(1000, u' '), QString(1000, u'\t'), QString(1000, QChar(0x3000)),
        u"password"_s + QString(991, u' ') + u'x', u"password:"_s + QString(990, u' ') + u'x',
        u"1. "_s + QString(996, u' ') + u'x', u"allow "_s.repeated(166), u"Allow "_s.repeated(166),
        u"sudo "_s.repeated(200), u"secret "_s.repeated(142), u"press "_s.repeated(166), u"word "_s.repeated(200)};
}

TEST(AttentionDetector, NoRuleBacktracksWithoutBoundOverALongLine)
{
    // PCRE2 stops a search after this many backtracking steps and reports no match, so a rule that still
    // finds its prompt below a long line spent less than that on the line.
    const QString limit = u"(*LIMIT_MATCH=3000)"_s;
    // One prompt for each rule, in table order, which the size check below backs up. The patterns
    // are run directly and not through detect, so rule 13 gets its turn on "Ok to proceed?", a
    // line that detect gives to rule 7.
    const QStringList prompts{u"Are you sure you want to continue connecting (yes/no)?"_s,
        u"The authenticity of host 'build' can't be established."_s, u"Continue? [y/n]"_s, u"Password:"_s,
        u"Enter your password"_s, u"Do you want to go on"_s, u"proceed?"_s, u"  1. Allow"_s, u"allow access"_s,
        u"Trust this folder"_s, u"(Use arrow keys)"_s, u" ○ option"_s, u"Ok to proceed?"_s,
        u"[sudo] password for alice:"_s, u"Press Enter to continue"_s};
    AttentionDetector detector;
    ASSERT_EQ(detector.patterns().size(), prompts.size());
    for (qsizetype rule = 0; rule < prompts.size(); ++rule) {
        const QRegularExpression& regex = detector.patterns()[rule].regex;
        // The limit goes in front of the rule's own text because PCRE2 reads such settings at the
        // start of a pattern only; appended, it would not work as a setting.
        const QRegularExpression limited(limit + regex.pattern(), regex.patternOptions());
        // Shows first that the prompt alone fits within the limit, so that a failure below can be
        // blamed on the long line above it.
        ASSERT_TRUE(limited.match(prompts[rule]).hasMatch()) << "rule " << rule + 1;
        for (const QString& line : longLines()) {
            EXPECT_TRUE(limited.match(line + u'\n' + prompts[rule]).hasMatch())
                << "rule " << rule + 1 << " below \"" << line.left(20).toStdString() << "...\"";
        }
    }
}

// A pattern that restarts at each blank and runs to the end of the run takes 20,000 + 19,999 + ...
// steps, about 200 million for one line.
TEST(AttentionDetector, LongRunsOfBlanksCostTimeInProportionToTheirLength)
{
    // Six lines of 20,000 columns: searched with the square of their length this takes seconds; in
    // proportion to it, about a millisecond. The bound leaves room for the slowest machine.
    QStringList screen;
    // Plus binds tighter than <<, so each kind of blank adds two lines: one of blanks and one with
    // "password" in front. Three kinds make six, as many lines as detect looks at, so all of them
    // are searched.
    for (const QChar blank : {QChar(u' '), QChar(u'\t'), QChar(0x3000)})
        screen << QString(20'000, blank) + u'x' << u"password"_s + QString(20'000, blank) + u'x';
    // Built before the timer starts, so that constructing the detector is not part of the measured
    // time.
    AttentionDetector detector;
    QElapsedTimer timer;
    timer.start();
    // The x at the end of each line keeps the password rule from matching. A match would end the
    // search early, and the time would say nothing about the other lines.
    EXPECT_FALSE(detector.detect(screen));
    EXPECT_LT(timer.elapsed(), 500);
}

// Where several patterns fit one line, the one that stands first in the table decides. "Allow
// access to the keychain?" starts with the words used elsewhere as a prompt for rule 9, yet rule 8
// takes it.
TEST(AttentionDetector, EarlierRuleWinsOnOneLine)
{
    AttentionDetector detector;
    struct Case {
        QString line;
        int rule;
    };
    const Case cases[] = {
        // Rule 13 never decides: rule 7 or rule 6 always matches first.
        {u"Ok to proceed?"_s, 7},
        {u"Do you want to install it?"_s, 6},
        {u"Are you sure? [y/N]"_s, 3},
        {u"Are you sure you want to continue connecting (yes/no)?"_s, 1},
        {u"Allow access to the keychain?"_s, 8},
        {u"sudo: a password is required"_s, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        expectRule(detector.detect({c.line}), c.rule);
    }
}

// The search goes line by line from the bottom and tries the whole table on each line before
// moving up. Going rule by rule over the screen would report rule 1 here, for a question that has
// already scrolled past. The empty line at the bottom is passed over.
TEST(AttentionDetector, LowerLineWinsWhateverItsRule)
{
    AttentionDetector detector;
    const auto signal = detector.detect({u"Are you sure you want to continue connecting (yes/no)?"_s,
        u"Press Enter to continue"_s, u""_s});
    expectRule(signal, 15);
    EXPECT_EQ(signal->triggerLine, u"Press Enter to continue"_s);
}

TEST(AttentionDetector, LooksAtTheBottomSixNonEmptyLines)
{
    AttentionDetector detector;
    const QString prompt = u"[sudo] password for alice:"_s;
    // Puts the prompt directly above the given lines, so with n lines that count below it, it is
    // number n + 1 from the bottom.
    const auto screen = [&](QStringList below) { return QStringList{u"top"_s, prompt} + below; };
    const QStringList five{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};

    expectRule(detector.detect(screen(five)), 14);
    // A sixth line below makes the prompt the seventh from the bottom, just out of reach.
    EXPECT_FALSE(detector.detect(screen(five + QStringList{u"f"_s})));
    // Empty lines do not count towards the six.
    expectRule(detector.detect(screen({u""_s, u"a"_s, u""_s, u""_s, u"b"_s, u"c"_s, u"d"_s, u""_s, u"e"_s, u""_s})), 14);
    // Lines of blanks do.
    expectRule(detector.detect(screen({u" "_s, u"\t"_s, u"  "_s, u"\u3000"_s, u"   "_s})), 14);
    // Six lines of blanks push the prompt out as six lines of text would; the skipping of empty
    // lines goes by length and not by what can be seen.
    EXPECT_FALSE(detector.detect(screen({u" "_s, u"\t"_s, u"  "_s, u"\u3000"_s, u"   "_s, u" "_s})));
}

TEST(AttentionDetector, KeepsTriggerLineAndTrimsOnlySpacesAndTabsFromQuestion)
{
    AttentionDetector detector;
    // The blanks at the end include an ideographic space, which goes from the question together
    // with the plain space and the tabs. The trigger line keeps them all.
    const QString line = u"\t [sudo] password for alice: \u3000\t"_s;
    const auto signal = detector.detect({line});
    expectRule(signal, 14);
    EXPECT_EQ(signal->triggerLine, line);
    EXPECT_EQ(signal->question, u"[sudo] password for alice:"_s);

    // The line break still counts as blank space for the pattern, so rule 4 matches, but trimming
    // leaves it in the question.
    const auto withBreak = detector.detect({u"Password:\n"_s});
    expectRule(withBreak, 4);
    EXPECT_EQ(withBreak->question, u"Password:\n"_s);
}

// The same screen twice must give two signals with equal content and different ids, so a detector
// that hands out a remembered signal fails here.
TEST(AttentionDetector, EachRecognitionIsANewSignal)
{
    AttentionDetector detector;
    const QStringList screen{u"Do you want to continue? [Y/n] "_s};
    const auto first = detector.detect(screen);
    const auto second = detector.detect(screen);
    // Both have to exist before the lines below read their fields.
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->id, second->id);
    EXPECT_FALSE(first->id.isNull());
    // Checked for validity and not for a difference, since two calls in quick succession can carry
    // the same time.
    EXPECT_TRUE(first->detectedAt.isValid());
    EXPECT_EQ(first->kind, second->kind);
    EXPECT_EQ(first->description, second->description);
    EXPECT_EQ(first->triggerLine, second->triggerLine);
    EXPECT_EQ(first->question, second->question);
    EXPECT_EQ(first->options, second->options);
}

TEST(AttentionDetector, SurvivesHostileLines)
{
    AttentionDetector detector;

    // An unpaired surrogate does not hide the prompt, and the trigger line is passed back as given.
    const QString loneHigh = u"[sudo] password for alice: "_s + QChar(0xD800);
    // QRegularExpression by default reports no match for text that is not valid UTF-16. The
    // detector has to cope with the stray half of a pair before matching, yet return the line
    // unchanged, so callers can still find it on the screen.
    const auto sudo = detector.detect({loneHigh});
    expectRule(sudo, 14);
    EXPECT_EQ(sudo->triggerLine, loneHigh);
    expectRule(detector.detect({QChar(0xDC00) + u"Password:"_s}), 4);
    // Text made up of nothing but stray surrogates holds no prompt and must not turn into one.
    EXPECT_FALSE(detector.detect({QString(QChar(0xDFFF)) + QChar(0xD800) + QChar(0xD800)}));

    QString controls;
    // Covers U+0000 to U+001F, line breaks and tab among them. A null character does not end a
    // QString, so the three nulls in the second line are ordinary content.
    for (char16_t c = 0; c < 0x20; ++c)
        controls.append(QChar(c));
    EXPECT_FALSE(detector.detect({controls, QString(3, QChar(0))}));
    expectRule(detector.detect({u"Password:\r"_s}), 4);

    // A line of a million characters: the prompt at its very end must still be found, so the line
    // may not be cut off on the way.
    const QString filler(1'000'000, u'x');
    expectRule(detector.detect({filler + u" Press Enter to continue"_s}), 15);
    // 1.2 million characters in which each "grant" could begin a match for rule 9 while "access"
    // never follows. The call must still return, and without a signal.
    EXPECT_FALSE(detector.detect({u"grant "_s.repeated(200'000)}));
    EXPECT_FALSE(detector.detectTrailingPrompt({filler}));

    // The fixed seed gives the same lines on each run, so a failure can be repeated.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 2000; ++round) {
        // The upper bound is exclusive, so lengths run from 1 to 199. The characters are undefined
        // until the loop below has written each of them, and nothing may read the line before
        // that.
        QString line(random.bounded(1, 200), Qt::Uninitialized);
        for (QChar& c : line)
            c = QChar(char16_t(random.bounded(0x10000)));
        // What random text matches cannot be foretold, so the rounds check rules that hold for any
        // result: detect returns its trigger line unchanged, and a trailing prompt comes with a
        // question that is not empty.
        const auto detected = detector.detect({line});
        if (detected) {
            EXPECT_EQ(detected->triggerLine, line);
        }
        const auto prompt = detector.detectTrailingPrompt({line});
        if (prompt) {
            EXPECT_TRUE(prompt->question && !prompt->question->isEmpty());
        }
    }
}

// A screen for the shape-based path. Without a prompt no signal is expected, and the options are
// then not compared.
struct HeuristicCase {
    const char* name;
    QStringList screen;
    // Expected as both the trigger line and the question. Blanks around the text are gone from
    // both, unlike in detect, which keeps the trigger line as printed.
    std::optional<QString> prompt;
    // A numbered menu printed right above the prompt, as its choices.
    QStringList options = {};
};

void PrintTo(const HeuristicCase& c, std::ostream* os)
{
    *os << c.name;
}

class TrailingPrompt : public testing::TestWithParam<HeuristicCase> {
protected:
    AttentionDetector detector;
};

// The cases spell out the rule: the last line that is not empty must end in an ASCII "?" or ":"
// once trimmed, and must not begin like a web address, a comment or a compiler arrow. A line of
// blanks counts as that last line, so a question above it is not reached.
TEST_P(TrailingPrompt, AsksWhenTheLastLineEndsInAQuestionMarkOrColon)
{
    const HeuristicCase& c = GetParam();
    const auto signal = detector.detectTrailingPrompt(c.screen);
    if (!c.prompt) {
        EXPECT_FALSE(signal.has_value()) << "asked " << signal->question->toStdString();
        return;
    }
    ASSERT_TRUE(signal.has_value());
    EXPECT_EQ(signal->kind, AttentionKind::generalInput);
    EXPECT_EQ(signal->description, u"Waiting for input"_s);
    EXPECT_EQ(signal->triggerLine, *c.prompt);
    EXPECT_EQ(signal->question, *c.prompt);
    EXPECT_EQ(signal->programContext, std::nullopt);
    // Rows printed as "1) apple" are expected as "1. apple". They have to be numbered from 1 and
    // stand right above the prompt, with no more than empty lines between; otherwise the list
    // stays empty while the prompt is still reported.
    EXPECT_EQ(signal->options, c.options);
    EXPECT_EQ(signal->debugReason, std::nullopt);
    EXPECT_EQ(signal->source, AttentionSignal::Source::heuristic);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrailingPrompt,
    testing::Values(
        HeuristicCase{"GitUsername", {u"$ git push"_s, u"Username for 'https://github.com': "_s},
            u"Username for 'https://github.com':"_s},
        HeuristicCase{"GitAddPatch", {u"(1/1) Stage this hunk [y,n,q,a,d,e,p,?]? "_s},
            u"(1/1) Stage this hunk [y,n,q,a,d,e,p,?]?"_s},
        HeuristicCase{"OptionsInTheLineStayText", {u"Overwrite config.json (y/n)?"_s}, u"Overwrite config.json (y/n)?"_s},
        HeuristicCase{"EmptyLinesBelowAreSkipped", {u"Project name:"_s, u""_s, u""_s}, u"Project name:"_s},
        HeuristicCase{"LooksBeyondSixLines",
            {u"Name?"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s}, u"Name?"_s},
        HeuristicCase{"NonAsciiSpacesTrimmed", {u"\u3000Mot de passe de alice@serveur :\u00a0\t"_s},
            u"Mot de passe de alice@serveur :"_s},
        HeuristicCase{"FullWidthColonIsAnotherCharacter", {u"名前："_s}, std::nullopt},
        HeuristicCase{"CombiningMarkMakesAnotherCharacter", {u"Ready?\u0301"_s}, std::nullopt},
        HeuristicCase{"HashWithMarkIsNotAComment", {u"#\u0301 heading:"_s}, u"#\u0301 heading:"_s},
        HeuristicCase{"HttpAddress", {u"http://localhost:"_s}, std::nullopt},
        HeuristicCase{"HttpsAddress", {u"  https://example.com/search?"_s}, std::nullopt},
        HeuristicCase{"SlashComment", {u"// TODO:"_s}, std::nullopt},
        HeuristicCase{"HashComment", {u"# Install steps:"_s}, std::nullopt},
        HeuristicCase{"CompilerArrow", {u"  --> src/main.rs:"_s}, std::nullopt},
        HeuristicCase{"PrefixesAreCaseSensitive", {u"HTTP://x:"_s}, u"HTTP://x:"_s},
        HeuristicCase{"NoQuestionMarkOrColon", {u"Compiling velk v0.1.0"_s}, std::nullopt},
        HeuristicCase{"OnlyTheLastLineCounts", {u"Name:"_s, u"working..."_s}, std::nullopt},
        HeuristicCase{"BlankLastLineStopsTheSearch", {u"Continue?"_s, u"   "_s}, std::nullopt},
        HeuristicCase{"NumberedMenuAboveThePrompt",
            {u"Pick a fruit"_s, u"1) apple"_s, u"2) banana"_s, u"3) cherry"_s, u"Your choice (1-3): "_s},
            u"Your choice (1-3):"_s, {u"1. apple"_s, u"2. banana"_s, u"3. cherry"_s}},
        HeuristicCase{"ABlankLineBetweenMenuAndPrompt", {u"1. apple"_s, u"2. banana"_s, u""_s, u"Choice:"_s},
            u"Choice:"_s, {u"1. apple"_s, u"2. banana"_s}},
        HeuristicCase{"RowsNotNumberedFromOneAreNoMenu", {u"2) banana"_s, u"3) cherry"_s, u"Choice:"_s}, u"Choice:"_s},
        HeuristicCase{"RowsAwayFromThePromptAreNoMenu",
            {u"1) apple"_s, u"2) banana"_s, u"fetched 2 fruits"_s, u"Name:"_s}, u"Name:"_s},
        HeuristicCase{"ANumberedLogLineIsNoMenu", {u"2) linking done"_s, u"Continue?"_s}, u"Continue?"_s},
        HeuristicCase{"EmptyList", {}, std::nullopt},
        HeuristicCase{"OnlyEmptyLines", {u""_s, u""_s}, std::nullopt}),
    [](const testing::TestParamInfo<HeuristicCase>& info) { return std::string(info.param.name); });

// A screen whose last line asks nothing, so that a signal has to come from a numbered menu with a
// pointer on one of its rows.
struct PointerMenuCase {
    const char* name;
    QStringList screen;
    // The line that asks, borders dropped; none where the screen asks nothing.
    std::optional<QString> question;
    // Each row without pointer, border or description, its number written as "1." even where the
    // screen shows "1)".
    QStringList options = {};
};

void PrintTo(const PointerMenuCase& c, std::ostream* os)
{
    *os << c.name;
}

// `count` lines that hold text and ask nothing, each under a line a box leaves without text.
QStringList boxedFiller(int count)
{
    // Each round adds two screen lines but just one with text, so boxedFiller(11) gives 22 lines
    // that count as 11. That pins the limits in the cases below: a question is found 12 text lines
    // above row one and not 13, and row one may be the 24th text line from the bottom but not the
    // 25th.
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << u"│                              │"_s << u"│ files are read and run here %1 │"_s.arg(i);
    return lines;
}

// Indented descriptions stand between the rows, so the numbers must be followed across lines that
// are no rows. The hint at the end keeps the last line from asking anything.
const QStringList agentsMenu{u"Which database should the new service use?"_s, u""_s, u"❯ 1. PostgreSQL"_s,
    u"     Relational, with the extensions we use"_s, u"  2. SQLite"_s, u"     One file, nothing to run"_s,
    u"  3. MongoDB"_s, u"     Documents without a schema"_s, u""_s,
    u"Enter to select · ↑/↓ to navigate · Esc to cancel"_s};
// Fourteen text lines: the question, twelve rows and a hint.
const QStringList twelveRegions = [] {
    QStringList lines{u"Which region should the bucket live in?"_s};
    for (int row = 1; row <= 12; ++row)
        lines << (row == 1 ? u"❯ "_s : u"  "_s) + u"%1. region-%1"_s.arg(row);
    return lines << u""_s << u"Enter to select · ↑/↓ to navigate · Esc to cancel"_s;
}();
// The question, six rows with a description under each and a hint: fourteen text lines.
const QStringList sixEngines = [] {
    QStringList lines{u"Which engine should run the jobs?"_s, u""_s};
    // Here the pointer sits on row 4, so row one has to be found by its number and not by the
    // pointer.
    for (int row = 1; row <= 6; ++row)
        lines << (row == 4 ? u"❯ "_s : u"  "_s) + u"%1. engine-%1"_s.arg(row) << u"     runs jobs its own way"_s;
    return lines << u"Enter to select · Esc to cancel"_s;
}();
const QStringList databases{u"1. PostgreSQL"_s, u"2. SQLite"_s, u"3. MongoDB"_s};
const QStringList yesNo{u"1. Yes"_s, u"2. No"_s};

class PointerMenu : public testing::TestWithParam<PointerMenuCase> {
protected:
    AttentionDetector detector;
};

// A menu needs at least two rows numbered from 1 without a gap, exactly one pointer, and a line
// ending in "?" above it; a colon does not do. The cases accept ❯, ›, ▸ and ➜ as pointers, while
// rows marked with → or > give no signal.
TEST_P(PointerMenu, IsAQuestionWhereTheLastLineAsksNothing)
{
    const PointerMenuCase& c = GetParam();
    const auto signal = detector.detectTrailingPrompt(c.screen);
    if (!c.question) {
        EXPECT_FALSE(signal.has_value()) << "asked " << signal->question->toStdString();
        return;
    }
    ASSERT_TRUE(signal.has_value());
    EXPECT_EQ(signal->kind, AttentionKind::interactiveMenu);
    EXPECT_EQ(signal->description, u"Interactive selection"_s);
    EXPECT_EQ(signal->question, *c.question);
    // The borders are gone here too, whereas detect would return "│ Which branch?      │" as its
    // trigger line.
    EXPECT_EQ(signal->triggerLine, *c.question);
    EXPECT_EQ(signal->options, c.options);
    EXPECT_EQ(signal->programContext, std::nullopt);
    EXPECT_EQ(signal->source, AttentionSignal::Source::heuristic);
    // Runs the same screen through the call that also reports where the question stands.
    const auto found = detector.findTrailingPrompt(c.screen, false);
    ASSERT_TRUE(found.has_value());
    // The index counts every line of the screen as passed in, including empty ones and bare
    // borders, so it can be used on the caller's list without adjustment.
    EXPECT_EQ(AttentionDetector::withoutBorders(c.screen.at(found->lineIndex)), *c.question);
}

INSTANTIATE_TEST_SUITE_P(Cases, PointerMenu,
    testing::Values(
        PointerMenuCase{"AnAgentsQuestionWithDescriptionsAndAHint", agentsMenu,
            u"Which database should the new service use?"_s, databases},
        PointerMenuCase{"ThePointerOnRowTwo", {u"Ship it to staging now?"_s, u"  1. Yes"_s, u"❯ 2. No"_s},
            u"Ship it to staging now?"_s, yesNo},
        PointerMenuCase{"ParenthesisRowsInABox",
            {u"╭────────────────────╮"_s, u"│ Which branch?      │"_s, u"│ › 1) main          │"_s,
                u"│   2) develop       │"_s, u"╰────────────────────╯"_s},
            u"Which branch?"_s, {u"1. main"_s, u"2. develop"_s}},
        PointerMenuCase{"TheQuestionTwelveTextLinesUp",
            QStringList{u"│ Do you trust the files in this folder? │"_s} + boxedFiller(11) +
                QStringList{u"│ ❯ 1. Yes, proceed │"_s, u"│   2. No, exit │"_s, u"╰──────────────╯"_s},
            u"Do you trust the files in this folder?"_s, {u"1. Yes, proceed"_s, u"2. No, exit"_s}},
        PointerMenuCase{"TheNearestLineThatAsks",
            {u"Deploy now?"_s, u"Which region?"_s, u"▸ 1. eu-west"_s, u"  2. us-east"_s},
            u"Which region?"_s, {u"1. eu-west"_s, u"2. us-east"_s}},
        // A line ending in ":" heads a plan or a list as often as it asks.
        PointerMenuCase{"AColonHeadingAsksNothing", {u"Choose the region:"_s, u"▸ 1. eu-west"_s, u"  2. us-east"_s},
            std::nullopt},
        PointerMenuCase{"TheLineThatAsksAboveAColonHeading",
            {u"Deploy now?"_s, u"Choose the region:"_s, u"▸ 1. eu-west"_s, u"  2. us-east"_s},
            u"Deploy now?"_s, {u"1. eu-west"_s, u"2. us-east"_s}},
        PointerMenuCase{"TheLowestRowOne",
            {u"Steps so far:"_s, u"1. fetched"_s, u"2. built"_s, u"Ship it?"_s, u"➜ 1. Yes"_s, u"  2. No"_s},
            u"Ship it?"_s, yesNo},
        // A busy agent marks the step it is on.
        PointerMenuCase{"APlanWithAnArrowOnItsCurrentStep",
            {u"What does the migration need?"_s, u"Plan:"_s, u"  1. Read the config"_s, u"→ 2. Update the schema"_s,
                u"  3. Run the migrations"_s},
            std::nullopt},
        PointerMenuCase{"AQuotedRowInACommitMessage",
            {u"Is the cache still needed?"_s, u"The review said:"_s, u"> 1. Drop the cache"_s, u"  2. Keep the index"_s},
            std::nullopt},
        PointerMenuCase{"TwelveRowsAndAHint", twelveRegions, u"Which region should the bucket live in?"_s,
            [] {
                QStringList options;
                // Goes past nine on purpose, so that rows with two digits such as "10. region-10"
                // have to be read in full and kept in order.
                for (int row = 1; row <= 12; ++row)
                    options << u"%1. region-%1"_s.arg(row);
                return options;
            }()},
        PointerMenuCase{"SixRowsWithADescriptionEach", sixEngines, u"Which engine should run the jobs?"_s,
            {u"1. engine-1"_s, u"2. engine-2"_s, u"3. engine-3"_s, u"4. engine-4"_s, u"5. engine-5"_s,
                u"6. engine-6"_s}},
        PointerMenuCase{"TheQuestionThirteenTextLinesUp",
            QStringList{u"│ Do you trust the files in this folder? │"_s} + boxedFiller(12) +
                QStringList{u"│ ❯ 1. Yes, proceed │"_s, u"│   2. No, exit │"_s},
            std::nullopt},
        PointerMenuCase{"RowOneAtTheTopOfTheBottom24TextLines",
            QStringList{u"Ship it?"_s, u"❯ 1. Yes"_s, u"  2. No"_s} + boxedFiller(22), u"Ship it?"_s, yesNo},
        PointerMenuCase{"RowOneAboveTheBottom24TextLines",
            QStringList{u"Ship it?"_s, u"❯ 1. Yes"_s, u"  2. No"_s} + boxedFiller(23), std::nullopt},
        PointerMenuCase{"AListInProseWithoutAPointer",
            {u"To reproduce:"_s, u"1. Open the project"_s, u"2. Run the tests"_s, u"All done."_s}, std::nullopt},
        PointerMenuCase{"TwoPointers", {u"Ship it?"_s, u"❯ 1. Yes"_s, u"❯ 2. No"_s}, std::nullopt},
        PointerMenuCase{"OneRow", {u"Ship it?"_s, u"❯ 1. Yes"_s, u"Esc to cancel"_s}, std::nullopt},
        PointerMenuCase{"AGapInTheNumbers", {u"Ship it?"_s, u"❯ 1. Yes"_s, u"  3. No"_s}, std::nullopt},
        PointerMenuCase{"NothingAsksAboveIt", {u"Databases"_s, u"❯ 1. PostgreSQL"_s, u"  2. SQLite"_s}, std::nullopt}),
    [](const testing::TestParamInfo<PointerMenuCase>& info) { return std::string(info.param.name); });

// With true, the screen that gives a menu elsewhere gives nothing, while a prompt on the last line
// works either way. Plain tests do not use the fixture, so each builds its own detector.
TEST(PointerMenu, IsNoQuestionWhileTheTerminalReadsWholeLines)
{
    AttentionDetector detector;
    EXPECT_FALSE(detector.findTrailingPrompt(agentsMenu, true).has_value());
    EXPECT_TRUE(detector.findTrailingPrompt(agentsMenu, false).has_value());
    // A prompt on the last line is read whole.
    const auto prompt = detector.findTrailingPrompt(QStringList(agentsMenu) << u"Your choice (1-3): "_s, true);
    ASSERT_TRUE(prompt.has_value());
    // The pointer menu is still on the screen above, yet the question comes from the line below
    // it, trimmed at the end.
    EXPECT_EQ(prompt->signal.question, u"Your choice (1-3):"_s);
}

// The last line is judged before any menu above it. The kind shows which path was taken:
// generalInput for the prompt, where the menu would have given interactiveMenu and "Which
// database?".
TEST(PointerMenu, ALastLineThatAsksIsTheQuestion)
{
    AttentionDetector detector;
    const auto signal = detector.detectTrailingPrompt(
        {u"Which database?"_s, u"❯ 1. PostgreSQL"_s, u"  2. SQLite"_s, u"Your choice (1-2): "_s});
    ASSERT_TRUE(signal.has_value());
    EXPECT_EQ(signal->kind, AttentionKind::generalInput);
    EXPECT_EQ(signal->question, u"Your choice (1-2):"_s);
}

} // namespace
