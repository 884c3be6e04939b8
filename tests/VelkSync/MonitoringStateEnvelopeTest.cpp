/*
 * Checks the envelope that joins a monitoring policy with the source it came from, in its enum
 * texts, its encoded form and its decoding. The policy fields and the source share one flat JSON
 * object, so the policy decoder can read an envelope too. Encoding is compared as exact bytes, and
 * decoding is checked by the kind and key of each error. The last test covers the step before
 * decoding, where raw text becomes a JSON value.
 */
#include "Printers.h"

#include <VelkSync/MonitoringStateEnvelope.h>

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk::sync;

namespace {

// Unparsable text ends up as an empty object here, so tests of broken JSON must call
// jsonValueFromText instead.
QJsonValue json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

TEST(MonitoringPolicySource, RawTexts)
{
    // The enumerator carries an underscore because default is a C++ keyword; the text does not.
    // override is reserved only in certain positions and can be used as it is.
    EXPECT_EQ(toString(MonitoringPolicySource::default_), u"default"_s);
    EXPECT_EQ(toString(MonitoringPolicySource::override), u"override"_s);
    EXPECT_EQ(monitoringPolicySourceFromString(u"default"), MonitoringPolicySource::default_);
    EXPECT_EQ(monitoringPolicySourceFromString(u"override"), MonitoringPolicySource::override);
    EXPECT_EQ(monitoringPolicySourceFromString(u"Default"), std::nullopt);
    EXPECT_EQ(monitoringPolicySourceFromString(u"overrides"), std::nullopt);
}

// The shell sees this text in VELK_MODE, and the agent tool prints the same object when its
// terminal has no mode file, so it is compared byte for byte.
TEST(MonitoringStateEnvelopeJson, DefaultEnvelopeIsTheExactCompactText)
{
    const MonitoringStateEnvelope envelope{MonitoringPolicy::defaultPolicy, MonitoringPolicySource::default_};
    EXPECT_EQ(toCompactJson(envelope),
              QByteArray(R"({"mode":"handleQuestions","llm":true,"cli":true,"source":"default"})"));
    // The switches are written as stored, so cli stays true under the off mode. Source comes last,
    // after the policy fields in their own order.
    EXPECT_EQ(toCompactJson(MonitoringStateEnvelope{{MonitoringMode::off, false, true}, MonitoringPolicySource::override}),
              QByteArray(R"({"mode":"off","llm":false,"cli":true,"source":"override"})"));
}

TEST(MonitoringStateEnvelopeJson, PolicyIsFlatBesideTheSource)
{
    const MonitoringStateEnvelope envelope{{MonitoringMode::notifyOnly, true, false}, MonitoringPolicySource::override};
    // Compares objects, so this checks names, values and nesting but not key order.
    EXPECT_EQ(toJson(envelope), (QJsonObject{{u"mode"_s, u"notifyOnly"_s},
                                             {u"llm"_s, true},
                                             {u"cli"_s, false},
                                             {u"source"_s, u"override"_s}}));
    EXPECT_EQ(monitoringStateEnvelopeFromJson(toJson(envelope)), envelope);
    EXPECT_EQ(jsonValueFromText(toCompactJson(envelope)).and_then(monitoringStateEnvelopeFromJson), envelope);
    // A policy reads straight out of an envelope.
    EXPECT_EQ(monitoringPolicyFromJson(toJson(envelope)), envelope.policy);
}

TEST(MonitoringStateEnvelopeJson, DecodingIsStrict)
{
    using K = DecodeError::Kind;
    struct Case {
        const char* json;
        K kind;
        QString key;
    };
    // The source follows the same rules as the policy keys: absent, wrongly cased and wrongly
    // typed values give three different kinds. A policy nested under its own key is not looked
    // into, so that row reports mode as missing from the top level.
    const Case cases[] = {
        {R"({"mode":"off","llm":true,"cli":true})", K::keyNotFound, u"source"_s},
        {R"({"mode":"off","llm":true,"cli":true,"source":"Default"})", K::dataCorrupted, u"source"_s},
        {R"({"mode":"off","llm":true,"cli":true,"source":null})", K::typeMismatch, u"source"_s},
        {R"({"mode":"off","llm":true,"cli":true,"source":1})", K::typeMismatch, u"source"_s},
        {R"({"policy":{"mode":"off","llm":true,"cli":true},"source":"default"})", K::keyNotFound, u"mode"_s},
        {R"({"mode":"off","cli":true,"source":"default"})", K::keyNotFound, u"llm"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto result = monitoringStateEnvelopeFromJson(json(c.json));
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, c.kind);
        EXPECT_EQ(result.error().key, c.key);
    }
    // Reversed keys and an unknown key are accepted; strictness concerns the four expected keys
    // only.
    EXPECT_EQ(monitoringStateEnvelopeFromJson(json(R"({"source":"override","cli":false,"llm":true,"mode":"off","x":1})")),
              (MonitoringStateEnvelope{{MonitoringMode::off, true, false}, MonitoringPolicySource::override}));
}

TEST(JsonText, UnparsableTextIsCorruptedData)
{
    // These cover empty text, an unclosed object, a trailing comma and plain words. All must fail
    // while parsing, before a decoder could look for keys.
    for (const char* text : {"", "{", R"({"mode":"off",})", "not json"}) {
        SCOPED_TRACE(text);
        const auto result = jsonValueFromText(QByteArray(text));
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, DecodeError::Kind::dataCorrupted);
    }
}
