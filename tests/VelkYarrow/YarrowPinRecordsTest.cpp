/*
 * Checks how pin records are read from JSON and how the body that creates a pin is written. Most
 * decoding cases go through onePin, which patches a complete pin, so that each case spells out
 * only the members it changes. Encoding cases go through parsed, which turns the body into text
 * and reads it back, so the comparison is made on what the text really holds.
 */
#include "Printers.h"

#include <VelkYarrow/YarrowDecoder.h>
#include <VelkYarrow/YarrowPinRecords.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk::yarrow;

namespace {

// A pin list of one pin with `members` added to (or replacing) the required ones.
JsonResult<YarrowPinList> onePin(const QByteArray& members)
{
    // The base pin leaves out entity_icon and pinned_at, so onePin({}) also shows how a pin
    // without its optional members is read.
    QJsonObject pin = YarrowDecoder::shared()
                          .parse(R"({"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","user_id":"0f8fad5b-d9cb-469f-a165-70867728950e",)"
                                 R"("entity_type":"change","entity_id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301",)"
                                 R"("entity_label":"#101 Add OAuth login","position":0})")
                          ->toObject();
    // `members` is the inside of an object without its braces. Empty input becomes "{}" and
    // changes nothing.
    const QJsonObject changes = YarrowDecoder::shared().parse('{' + members + '}')->toObject();
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        pin.insert(it.key(), it.value());
    return readJson<YarrowPinList>(QJsonObject{{u"pins"_s, QJsonArray{pin}}});
}

QJsonObject parsed(const QJsonObject& encoded)
{
    // The check runs on the text, so it catches a null at any depth. For the same reason a body
    // passed here must not hold the letters "null" inside a string.
    const QByteArray text = QJsonDocument(encoded).toJson(QJsonDocument::Compact);
    EXPECT_FALSE(text.contains("null")) << text.toStdString();
    return QJsonDocument::fromJson(text).object();
}

TEST(YarrowPin, DecodesStrictly)
{
    const auto bare = onePin({});
    ASSERT_TRUE(bare.has_value());
    EXPECT_FALSE(bare->pins[0].entityIcon || bare->pins[0].pinnedAt);
    // For the optional members an explicit null counts as absent. A negative position is accepted
    // as it stands.
    const auto nulls = onePin(R"("entity_icon":null,"pinned_at":null,"position":-3)");
    ASSERT_TRUE(nulls.has_value());
    EXPECT_EQ(nulls->pins[0].position, -3);
    const auto full = onePin(R"("entity_icon":"Pin","pinned_at":"2025-03-10T08:00:00.5Z")");
    ASSERT_TRUE(full.has_value());
    // The fraction .5 is half a second, hence 500 ms, and the Z makes the time UTC.
    EXPECT_EQ(full->pins[0].pinnedAt, QDateTime(QDate(2025, 3, 10), QTime(8, 0, 0, 500), Qt::UTC));

    // One bad member fails the whole list, even when the member is optional: a wrong-typed icon or
    // a date without a time is an error here, not an absent value.
    for (const QByteArray& bad : {QByteArray(R"("position":2.5)"), QByteArray(R"("position":"2")"),
                                  QByteArray(R"("entity_icon":5)"), QByteArray(R"("pinned_at":"2025-03-10")"),
                                  QByteArray(R"("user_id":"me")"), QByteArray(R"("entity_label":null)")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(onePin(bad).has_value());
    }
    // An empty list is a valid answer, while a missing or null "pins" is an error.
    EXPECT_TRUE(YarrowDecoder::shared().decode<YarrowPinList>(R"({"pins":[]})")->pins.isEmpty());
    EXPECT_FALSE(YarrowDecoder::shared().decode<YarrowPinList>("{}").has_value());
    EXPECT_FALSE(YarrowDecoder::shared().decode<YarrowPinList>(R"({"pins":null})").has_value());
}

TEST(YarrowPin, EqualityCoversEveryMember)
{
    const auto a = onePin(R"("position":1)");
    const auto b = onePin(R"("position":1)");
    const auto c = onePin(R"("position":2)");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->pins[0], b->pins[0]);
    // Equal pins must hash alike, or a hashed container would hold the same pin twice.
    EXPECT_EQ(qHash(a->pins[0]), qHash(b->pins[0]));
    EXPECT_NE(a->pins[0], c->pins[0]);
}

TEST(YarrowPinDeleted, NeedsTheDeletedId)
{
    EXPECT_TRUE(YarrowDecoder::shared().decode<YarrowPinDeleted>(R"({"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7"})"));
    EXPECT_FALSE(YarrowDecoder::shared().decode<YarrowPinDeleted>("{}").has_value());
    EXPECT_FALSE(YarrowDecoder::shared().decode<YarrowPinDeleted>(R"({"id":"gone"})").has_value());
}

TEST(YarrowCreatePinBody, LeavesEmptyMembersOut)
{
    // The three empty initialisers leave label, icon and meta unset, and their keys must then be
    // absent. The id is sent with its letter case unchanged.
    YarrowCreatePinBody bare{u"spec"_s, u"7C9E6679-7425-40DE-944B-E07FC1F90AE7"_s, {}, {}, {}};
    EXPECT_EQ(parsed(bare.toJson()), (QJsonObject{{u"entity_type"_s, u"spec"_s},
                                                  {u"entity_id"_s, u"7C9E6679-7425-40DE-944B-E07FC1F90AE7"_s}}));

    YarrowCreatePinBody change{u"change"_s, u"3F2504E0-4F89-41D3-9A0C-0305E82C3301"_s, u"#101 Add OAuth login"_s,
                               u"Pin"_s, QMap<QString, QString>{{u"repo"_s, u"velk/app"_s}, {u"pr_number"_s, u"101"_s}}};
    EXPECT_EQ(parsed(change.toJson()),
              (QJsonObject{{u"entity_type"_s, u"change"_s},
                           {u"entity_id"_s, u"3F2504E0-4F89-41D3-9A0C-0305E82C3301"_s},
                           {u"entity_label"_s, u"#101 Add OAuth login"_s},
                           {u"entity_icon"_s, u"Pin"_s},
                           {u"entity_meta"_s, QJsonObject{{u"repo"_s, u"velk/app"_s}, {u"pr_number"_s, u"101"_s}}}}));

    // A map that is set but empty differs from an unset one: it is written as {}. Were the key
    // missing, value() would return undefined and the comparison would fail.
    YarrowCreatePinBody emptyMeta = bare;
    emptyMeta.entityMeta = QMap<QString, QString>{};
    EXPECT_EQ(parsed(emptyMeta.toJson()).value(u"entity_meta"), QJsonObject{});
}

} // namespace
