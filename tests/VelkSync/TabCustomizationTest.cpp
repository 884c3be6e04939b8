/*
 * Covers reading a tab's customization from JSON, writing it back, and deciding whether it holds
 * anything at all. The tests are tables of JSON texts or values with the expected result. They
 * keep three states of a text apart: not set, set but empty, and filled, since decoding, encoding
 * and isEmpty each treat the empty one in their own way.
 */
#include "Printers.h"

#include <VelkSync/TabCustomization.h>

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk::sync;

namespace {

// Text that does not parse, or is not an object, turns into an empty object here, so a typing
// error in a table row would read as {}.
QJsonValue json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

TEST(TabCustomizationJson, DecodesOptionalKeys)
{
    struct Case {
        const char* json;
        TabCustomization expected;
    };
    // A null counts as an absent key, but "" is kept as a set, empty text. The unknown key
    // "pinned" is ignored.
    const Case cases[] = {
        {R"({"customTitle":"api"})", {u"api"_s, {}, {}}},
        {R"({})", {}},
        {R"({"customTitle":null,"tintColorID":null})", {}},
        {R"({"customTitle":"","iconSymbolName":""})", {u""_s, {}, u""_s}},
        {R"({"customTitle":"web","tintColorID":"coral","iconSymbolName":"globe","pinned":true})",
         {u"web"_s, TabTint::coral, u"globe"_s}},
        {R"({"tintColorID":"lilac","iconSymbolName":null})", {{}, TabTint::lilac, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(tabCustomizationFromJson(json(c.json)), c.expected);
    }
}

TEST(TabCustomizationJson, WrongTypesAndUnknownTintsFailTheWholeCustomization)
{
    using K = DecodeError::Kind;
    struct Case {
        const char* json;
        K kind;
        QString key;
    };
    // A string that names no tint is dataCorrupted, while a value that is not a string is a
    // typeMismatch. In the first row the valid title does not save the result.
    const Case cases[] = {
        {R"({"customTitle":"web","tintColorID":"Coral"})", K::dataCorrupted, u"tintColorID"_s},
        {R"({"tintColorID":"teal"})", K::dataCorrupted, u"tintColorID"_s},
        {R"({"tintColorID":3})", K::typeMismatch, u"tintColorID"_s},
        {R"({"customTitle":3})", K::typeMismatch, u"customTitle"_s},
        {R"({"iconSymbolName":true})", K::typeMismatch, u"iconSymbolName"_s},
        {R"({"customTitle":["web"]})", K::typeMismatch, u"customTitle"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto result = tabCustomizationFromJson(json(c.json));
        // Must stop the test here, because error() may not be called on a result that holds a
        // value.
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, c.kind);
        EXPECT_EQ(result.error().key, c.key);
    }
    // Anything but an object fails, null included, even though null is fine for a single key.
    EXPECT_FALSE(tabCustomizationFromJson(QJsonValue(u"web"_s)).has_value());
    EXPECT_FALSE(tabCustomizationFromJson(QJsonValue()).has_value());
}

TEST(TabCustomization, EmptyTitleCountsAsNoTitleButEmptyIconCounts)
{
    struct Case {
        const char* name;
        TabCustomization customization;
        bool empty;
    };
    // An empty title alone leaves the customization empty, but a title of one space does not. An
    // empty icon name counts as content, even next to an empty title.
    const Case cases[] = {
        {"nothing", {}, true},
        {"empty title", {u""_s, {}, {}}, true},
        {"blank title", {u" "_s, {}, {}}, false},
        {"title", {u"api"_s, {}, {}}, false},
        {"tint", {{}, TabTint::slate, {}}, false},
        {"empty icon", {{}, {}, u""_s}, false},
        {"empty title and empty icon", {u""_s, {}, u""_s}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.customization.isEmpty(), c.empty);
    }
}

TEST(TabCustomizationJson, EncodesOnlyPresentKeys)
{
    EXPECT_EQ(toJson(TabCustomization{}), QJsonObject{});
    EXPECT_EQ(toJson(TabCustomization{{}, TabTint::mint, {}}), (QJsonObject{{u"tintColorID"_s, u"mint"_s}}));
    // Empty texts are set values, so they are written. Only unset ones are left out.
    EXPECT_EQ(toJson(TabCustomization{u""_s, {}, u"terminal"_s}),
              (QJsonObject{{u"customTitle"_s, u""_s}, {u"iconSymbolName"_s, u"terminal"_s}}));

    const TabCustomization full{u"api ✓"_s, TabTint::amber, u"server.rack"_s};
    EXPECT_EQ(tabCustomizationFromJson(toJson(full)), full);
}
