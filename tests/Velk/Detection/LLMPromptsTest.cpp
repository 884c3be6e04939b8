/*
 * Compares the prompt texts with fixture files, one parameterised case per prompt. A table row
 * joins the accessor to the fixture's name, its line count and its hash; the test reads the
 * fixture from disk, encodes the prompt as UTF-8 and compares the bytes.
 */
#include <Velk/Detection/LLMPrompts.h>

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

struct PromptCase {
    const char* name;
    const QString& (*text)();
    const char* fixture;
    qsizetype lines;
    const char* sha256;
};

// The fixtures were copied once, line by line, from the texts the prompts were written from; the
// line counts and hashes pin them, so a stray edit to a fixture shows as well.
const PromptCase promptCases[] = {
    {"warmUp", &LLMPrompts::warmUp, "warm-up.txt", 1,
     "9156df7be80480820c7eeb2030e84f6a7f0ea938002c5bf1a77126cc78ae4435"},
    {"questionSummary", &LLMPrompts::questionSummary, "question-summary.txt", 1,
     "d4c640f3027ca73c643754e24cf7060c751b35a31c9a151c8d8e741179508dd9"},
    {"replySuggestion", &LLMPrompts::replySuggestion, "reply-suggestion.txt", 48,
     "49685438d734b970b9088952b4260972ddeb671e5fb3cd4ae444611eb0bb2d04"},
    {"activity", &LLMPrompts::activity, "activity.txt", 15,
     "b0fa8e837a4577a9163e08d18150d830a64bf01d543446f09f743b03821bfd88"},
    {"attentionDetection", &LLMPrompts::attentionDetection, "attention-detection.txt", 84,
     "a6f37735662f8385a01a882b882c6c507878275083f43e972c533610f3ff59a3"},
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const PromptCase& c, std::ostream* os)
{
    *os << c.name;
}

class LLMPromptsTest : public ::testing::TestWithParam<PromptCase> {};

TEST_P(LLMPromptsTest, EqualsTheFixtureByteForByte)
{
    const PromptCase& c = GetParam();
    QFile fixture(QStringLiteral(VELK_DETECTION_FIXTURES "/prompts/") + QString::fromLatin1(c.fixture));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray expected = fixture.readAll();
    const QByteArray actual = c.text().toUtf8();

    EXPECT_EQ(actual, expected);
    // Line feeds separate the lines, so a one-line prompt holds none and gives 0 + 1 = 1. A final
    // line feed would add one more, which is why the next check rules it out.
    EXPECT_EQ(actual.count('\n') + 1, c.lines);
    EXPECT_FALSE(actual.endsWith('\n'));
    // The hash is taken from the fixture; together with the comparison above it pins the prompt
    // too.
    EXPECT_EQ(QCryptographicHash::hash(expected, QCryptographicHash::Sha256).toHex(), QByteArray(c.sha256));
}

INSTANTIATE_TEST_SUITE_P(Prompts, LLMPromptsTest, ::testing::ValuesIn(promptCases),
                         [](const ::testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace velk
