/*
 * Decodes literal JSON bodies into the app list and the error envelope and checks which deviations
 * are tolerated. Unknown keys are skipped, but a missing or mistyped required member fails the
 * whole decode, even when it sits deep inside one list element. Equality and hashing are checked
 * on decoded records, so they also cover the normalising that decoding does.
 */
#include "Printers.h"

#include <VelkYarrow/YarrowAppRecords.h>
#include <VelkYarrow/UuidText.h>
#include <VelkYarrow/YarrowDecoder.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk::yarrow;

namespace {

const YarrowDecoder& decoder()
{
    return YarrowDecoder::shared();
}

TEST(YarrowAppList, DecodesStrictlyAndWhole)
{
    // The body mixes what must be accepted: an unknown key, UUIDs in either case and an empty
    // slug, which is kept as an empty string.
    const auto list = decoder().decode<YarrowAppList>(
        R"({"apps":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","slug":"velk","name":"Velk","extra":1},
                    {"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","slug":"","name":"Other"}]})");
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->apps.size(), 2);
    EXPECT_EQ(list->apps[0].id, parseUuidText(u"0f8fad5b-d9cb-469f-a165-70867728950e").value());
    EXPECT_EQ(list->apps[1].slug, u""_s);
    EXPECT_TRUE(decoder().decode<YarrowAppList>(R"({"apps":[]})")->apps.isEmpty());

    // An empty list is fine, yet a missing, null or non-array `apps` is not. A single app with a
    // numeric slug, no name or a shortened id also brings the list down.
    for (const QByteArray& bad : {
             QByteArray(R"({})"),
             QByteArray(R"({"apps":null})"),
             QByteArray(R"({"apps":{}})"),
             QByteArray(R"({"apps":[{"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","slug":1,"name":"n"}]})"),
             QByteArray(R"({"apps":[{"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","slug":"s"}]})"),
             QByteArray(R"({"apps":[{"id":"7c9e6679","slug":"s","name":"n"}]})"),
         }) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(decoder().decode<YarrowAppList>(bad).has_value());
    }
}

TEST(YarrowApp, EqualityAndHashCoverEveryMember)
{
    // The first two apps differ only in the case of their id, so they must be equal and share a
    // hash. The third differs in its name alone.
    const auto list = decoder().decode<YarrowAppList>(
        R"({"apps":[{"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","slug":"s","name":"One"},
                    {"id":"7C9E6679-7425-40DE-944B-E07FC1F90AE7","slug":"s","name":"One"},
                    {"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","slug":"s","name":"Two"}]})");
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->apps[0], list->apps[1]);
    EXPECT_EQ(qHash(list->apps[0]), qHash(list->apps[1]));
    EXPECT_NE(list->apps[0], list->apps[2]);
    // Different values may share a hash in general. For these fixed ones, a difference shows that
    // the name goes into it.
    EXPECT_NE(qHash(list->apps[0]), qHash(list->apps[2]));
}

TEST(YarrowErrorEnvelope, NeedsACodeAndAMessageInAnObject)
{
    const auto envelope = decoder().decode<YarrowErrorEnvelope>(
        R"({"error":{"code":"insufficient_ai_credits","message":"Top up ✨","details":{"a":1}}})");
    ASSERT_TRUE(envelope.has_value());
    EXPECT_EQ(envelope->error.code, u"insufficient_ai_credits"_s);
    EXPECT_EQ(envelope->error.message, u"Top up ✨"_s);

    // In turn: no message, an error that is plain text, a null error and a numeric code.
    for (const QByteArray& bad : {QByteArray(R"({"error":{"code":"c"}})"), QByteArray(R"({"error":"boom"})"),
                                  QByteArray(R"({"error":null})"), QByteArray(R"({"error":{"code":1,"message":"m"}})")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(decoder().decode<YarrowErrorEnvelope>(bad).has_value());
    }
}

} // namespace
