/*
 * Pins down the JSON form of a window's identity, one "value" key with the UUID in lower case and
 * without braces, and its equality and hash.
 */
#include <Velk/Windows/WindowID.h>

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using velk::WindowID;

TEST(WindowID, EncodesAsOneValueKeyAndDecodesToAnEqualIdentity)
{
    const WindowID id{QUuid::fromString(u"6f1e2d3c-4b5a-4978-8877-665544332211"_s)};
    const QJsonObject json = id.toJson();
    EXPECT_EQ(QJsonDocument(json).toJson(QJsonDocument::Compact),
              QByteArray(R"({"value":"6f1e2d3c-4b5a-4978-8877-665544332211"})"));
    EXPECT_EQ(WindowID::fromJson(json), id);
}

TEST(WindowID, DecodingFailsWithoutAUuidString)
{
    const char* cases[] = {
        R"({})",
        R"({"value":null})",
        R"({"value":42})",
        R"({"value":"not-a-uuid"})",
        R"({"value":"{6f1e2d3c-4b5a-4978-8877-665544332211}"})",
        R"({"value":"6f1e2d3c4b5a49788877665544332211"})",
        R"({"id":"6f1e2d3c-4b5a-4978-8877-665544332211"})",
    };
    // The braced text is refused although QUuid::fromString would read it, so the decoder has to
    // be stricter than Qt's parser. Each text here is valid JSON, so an empty object from a failed
    // parse never explains a rejection.
    for (const char* text : cases)
        EXPECT_FALSE(WindowID::fromJson(QJsonDocument::fromJson(text).object())) << text;
}

TEST(WindowID, SameUuidIsEqualAndHashesAlike)
{
    const QUuid uuid = QUuid::createUuid();
    const WindowID a{uuid};
    const WindowID b{uuid};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_FALSE(WindowID::make() == WindowID::make());
}
