/*
 * Checks the monitoring policy from its mode texts through JSON decoding and encoding to the rules
 * that derive behaviour from the three fields. Decoding tables pair JSON text with either a policy
 * or the kind and key of the error. The last test joins both directions by sending each
 * combination of fields out and back. Decoding keeps the switches as written; turning them off for
 * the off mode is left to effective().
 */
#include "Printers.h"

#include <VelkSync/MonitoringPolicy.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk::sync;

namespace {

// Text that does not parse, or whose top level is not an object, comes out as an empty object. A
// typing mistake in a table row would therefore show up as keyNotFound, and input that is not an
// object has to be built without this helper.
QJsonValue json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

constexpr auto off = MonitoringMode::off;
constexpr auto notifyOnly = MonitoringMode::notifyOnly;
constexpr auto handleQuestions = MonitoringMode::handleQuestions;

} // namespace

TEST(MonitoringMode, RawTextsInMenuOrder)
{
    // Stops the test on a different size, since the loop below uses the same index for the three
    // expected texts.
    ASSERT_EQ(allMonitoringModes.size(), 3u);
    const QStringList texts{u"off"_s, u"notifyOnly"_s, u"handleQuestions"_s};
    for (std::size_t i = 0; i < allMonitoringModes.size(); ++i) {
        EXPECT_EQ(toString(allMonitoringModes[i]), texts[qsizetype(i)]);
        EXPECT_EQ(monitoringModeFromString(texts[qsizetype(i)]), allMonitoringModes[i]);
    }
    // Matching is exact: case counts, blanks are not trimmed, and neither empty text nor the
    // beginning of a valid word is accepted.
    for (const char16_t* word : {u"Off", u"OFF", u" off", u"off ", u"notifyonly", u"", u"handle"})
        EXPECT_EQ(monitoringModeFromString(word), std::nullopt) << QString::fromUtf16(word).toStdString();
}

TEST(MonitoringPolicyJson, DecodesCompleteObjects)
{
    struct Case {
        const char* json;
        MonitoringPolicy expected;
    };
    // The first row keeps both switches true beside the off mode, so decoding does not apply
    // effective(). The third puts mode last to show that key order does not matter.
    const Case cases[] = {
        {R"({"mode":"off","llm":true,"cli":true})", {off, true, true}},
        {R"({"mode":"notifyOnly","llm":false,"cli":true})", {notifyOnly, false, true}},
        {R"({"cli":false,"llm":false,"mode":"handleQuestions"})", {handleQuestions, false, false}},
        // Unknown keys, the envelope's "source" among them, are ignored.
        {R"({"mode":"off","llm":false,"cli":true,"source":"override","extra":[1]})", {off, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(monitoringPolicyFromJson(json(c.json)), c.expected);
    }
}

TEST(MonitoringPolicyJson, RejectsMissingMistypedAndMiscasedValues)
{
    using K = DecodeError::Kind;
    struct Case {
        const char* json;
        K kind;
        QString key;
    };
    // The kinds separate three failures: dataCorrupted is a string that names no mode, keyNotFound
    // is an absent key, and typeMismatch is a value of another JSON type. An explicit null is a
    // mismatch, not an absence, and 1 or "true" is not converted to a boolean.
    const Case cases[] = {
        {R"({"mode":"Off","llm":true,"cli":true})", K::dataCorrupted, u"mode"_s},
        {R"({"mode":"off ","llm":true,"cli":true})", K::dataCorrupted, u"mode"_s},
        {R"({"mode":"off","llm":true})", K::keyNotFound, u"cli"_s},
        {R"({"llm":true,"cli":true})", K::keyNotFound, u"mode"_s},
        {R"({"Mode":"off","llm":true,"cli":true})", K::keyNotFound, u"mode"_s},
        {R"({"mode":"off","llm":1,"cli":true})", K::typeMismatch, u"llm"_s},
        {R"({"mode":"off","llm":true,"cli":"true"})", K::typeMismatch, u"cli"_s},
        {R"({"mode":null,"llm":true,"cli":true})", K::typeMismatch, u"mode"_s},
        {R"({"mode":0,"llm":true,"cli":true})", K::typeMismatch, u"mode"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto result = monitoringPolicyFromJson(json(c.json));
        // Must stop here when decoding succeeds, because reading error() from a result that holds
        // a value is undefined.
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, c.kind);
        EXPECT_EQ(result.error().key, c.key);
    }
    // A bare string is refused although its text is a valid mode, and so is an array.
    EXPECT_FALSE(monitoringPolicyFromJson(QJsonValue(u"handleQuestions"_s)).has_value());
    EXPECT_FALSE(monitoringPolicyFromJson(QJsonArray{}).has_value());
}

TEST(MonitoringPolicy, EffectiveTurnsBothSwitchesOffOnlyWhenModeIsOff)
{
    // The extra parentheses keep the preprocessor from splitting the braced initializer at its
    // commas.
    EXPECT_EQ((MonitoringPolicy{off, true, true}).effective(), (MonitoringPolicy{off, false, false}));
    EXPECT_EQ((MonitoringPolicy{off, false, true}).effective(), (MonitoringPolicy{off, false, false}));
    EXPECT_EQ((MonitoringPolicy{notifyOnly, true, false}).effective(), (MonitoringPolicy{notifyOnly, true, false}));
    EXPECT_EQ((MonitoringPolicy{handleQuestions, false, true}).effective(),
              (MonitoringPolicy{handleQuestions, false, true}));
}

TEST(MonitoringPolicy, HandleExplicitlyIsQuestionsThroughTheToolOnly)
{
    // The one combination that counts: questions are handled, llm is off and cli is on. The checks
    // below each change a single field of it and expect false.
    EXPECT_TRUE((MonitoringPolicy{handleQuestions, false, true}).isHandleExplicitly());
    EXPECT_FALSE((MonitoringPolicy{handleQuestions, false, false}).isHandleExplicitly());
    EXPECT_FALSE((MonitoringPolicy{handleQuestions, true, true}).isHandleExplicitly());
    EXPECT_FALSE((MonitoringPolicy{notifyOnly, false, true}).isHandleExplicitly());
    EXPECT_FALSE((MonitoringPolicy{off, false, true}).isHandleExplicitly());
}

TEST(MonitoringPolicyJson, EncodesTheDefaultPolicy)
{
    EXPECT_EQ(MonitoringPolicy::defaultPolicy, (MonitoringPolicy{handleQuestions, true, true}));
    EXPECT_EQ(MonitoringPolicy{}, MonitoringPolicy::defaultPolicy);
    EXPECT_EQ(toJson(MonitoringPolicy::defaultPolicy),
              (QJsonObject{{u"mode"_s, u"handleQuestions"_s}, {u"llm"_s, true}, {u"cli"_s, true}}));
    // QJsonObject keeps its keys sorted, so the object comparison above says nothing about order
    // and a plain dump would begin with cli. Comparing bytes fixes the order mode, llm, cli.
    EXPECT_EQ(toCompactJson(MonitoringPolicy::defaultPolicy),
              QByteArray(R"({"mode":"handleQuestions","llm":true,"cli":true})"));
    EXPECT_EQ(toCompactJson(MonitoringPolicy{notifyOnly, false, true}),
              QByteArray(R"({"mode":"notifyOnly","llm":false,"cli":true})"));
}

TEST(MonitoringPolicyJson, EveryPolicyRoundTripsThroughBothEncodings)
{
    // Three modes and two switches give 3 x 2 x 2 = 12 policies, including off with switches on,
    // which must survive unchanged.
    for (MonitoringMode mode : allMonitoringModes) {
        for (bool llm : {false, true}) {
            for (bool cli : {false, true}) {
                const MonitoringPolicy policy{mode, llm, cli};
                SCOPED_TRACE(toCompactJson(policy).toStdString());
                EXPECT_EQ(monitoringPolicyFromJson(toJson(policy)), policy);
                // and_then runs the decoder only if the text parsed; otherwise the parse error
                // itself is compared with the policy and the check fails.
                EXPECT_EQ(jsonValueFromText(toCompactJson(policy)).and_then(monitoringPolicyFromJson), policy);
            }
        }
    }
}
