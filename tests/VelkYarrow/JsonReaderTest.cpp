/*
 * Takes JSON text through the shared YarrowDecoder and checks what comes out as typed values, from
 * single integers up to nested records. Inner and Outer are small records that exist to drive
 * JsonObjectReader: Outer holds a list of Inner, so an error inside an element has to come back
 * with the path that leads to it. UUID text is checked on its own, without a decoder.
 */
#include "Printers.h"

#include <VelkYarrow/JsonReader.h>
#include <VelkYarrow/UuidText.h>
#include <VelkYarrow/YarrowDecoder.h>

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;
using namespace velk::yarrow;

namespace {

// `json` must be one valid JSON value, because the parse result is dereferenced unchecked:
// member("3.0") parses {"v":3.0} and returns the 3.0.
QJsonValue member(const QByteArray& json)
{
    return YarrowDecoder::shared().parse("{\"v\":" + json + '}')->toObject().value(u"v");
}

TEST(JsonReader, IntegersAreWholeNumbersThatFitSixtyFourBits)
{
    // The value counts, not its spelling, so 3.0 and 1e2 are integers. The largest qint64 must
    // come back exact while the next number up is refused; going through a double would blur the
    // two.
    const struct {
        QByteArray json;
        std::optional<qint64> expected;
    } cases[] = {
        {"3", 3},
        {"-2", -2},
        {"3.0", 3},
        {"1e2", 100},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"3.5", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"1e300", std::nullopt},
        {"\"3\"", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        const auto read = readJson<qint64>(member(c.json));
        EXPECT_EQ(read ? std::optional(*read) : std::nullopt, c.expected);
    }
}

TEST(JsonReader, UuidsAreReadInEitherCaseAndWrittenInUpperCase)
{
    const auto lower = parseUuidText(u"0f8fad5b-d9cb-469f-a165-70867728950e");
    const auto upper = parseUuidText(u"0F8FAD5B-D9CB-469F-A165-70867728950E");
    ASSERT_TRUE(lower && upper);
    EXPECT_EQ(*lower, *upper);
    EXPECT_EQ(uuidText(*lower), u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s);
    EXPECT_EQ(parseUuidText(u"00000000-0000-0000-0000-000000000000"), QUuid());
    // Only the bare hyphenated form is read, which is narrower than QUuid's own parser, as that
    // takes braces too.
    for (const QString& bad : {u"{0f8fad5b-d9cb-469f-a165-70867728950e}"_s, u"0f8fad5bd9cb469fa16570867728950e"_s,
                               u"0f8fad5b-d9cb-469f-a165-70867728950g"_s, u""_s}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(parseUuidText(bad).has_value());
    }
}

struct Inner {
    QString name;
    static JsonResult<Inner> fromJson(const QJsonValue& value)
    {
        JsonObjectReader reader(value);
        Inner inner;
        reader.required(u"name", inner.name);
        return reader.finish(std::move(inner));
    }
};

struct Outer {
    QList<Inner> items;
    std::optional<QUrl> link;
    std::optional<QString> note;
    static JsonResult<Outer> fromJson(const QJsonValue& value)
    {
        JsonObjectReader reader(value);
        Outer outer;
        // Three degrees of strictness: a missing or null `items` fails the record, an unusable
        // `link` is left unset, and `note` may be null but fails on another type.
        reader.required(u"items", outer.items);
        reader.lenient(u"link", outer.link);
        reader.optional(u"note", outer.note);
        return reader.finish(std::move(outer));
    }
};

TEST(JsonReader, FailuresNameWhereTheyHappened)
{
    const struct {
        QByteArray json;
        QString description;
    } cases[] = {
        {R"({})", u"items: missing key"_s},
        {R"({"items":null})", u"items: null value"_s},
        {R"({"items":[{"name":"a"},{"name":5}]})", u"items[1].name: expected a string"_s},
        {R"({"items":[],"note":3})", u"note: expected a string"_s},
        {R"([])", u"expected an object"_s},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        const auto outer = YarrowDecoder::shared().decode<Outer>(c.json);
        ASSERT_FALSE(outer.has_value());
        // The empty input has no description in its row, so there only the failure itself is
        // required.
        if (!c.description.isEmpty()) {
            EXPECT_EQ(outer.error().description(), c.description);
        }
    }
}

TEST(JsonReader, LenientMembersFallBackAndOptionalOnesMayBeNull)
{
    const auto outer = YarrowDecoder::shared().decode<Outer>(R"({"items":[],"link":"","note":null})");
    ASSERT_TRUE(outer.has_value());
    EXPECT_FALSE(outer->link.has_value()) << "an empty URL text is no URL";
    EXPECT_FALSE(outer->note.has_value());
}

} // namespace
