/*
 * Checks how lists of events are decoded, where nearly everything inside an event is optional. An
 * unreadable member becomes empty, an unreadable id is replaced by a generated one, and nested
 * metadata ends up as plain fields on the event. The list itself is strict: it needs an array
 * whose entries are objects. All tests decode through one small helper that takes the complete
 * JSON text.
 */
#include "Printers.h"

#include <VelkYarrow/UuidText.h>
#include <VelkYarrow/YarrowDecoder.h>
#include <VelkYarrow/YarrowEventRecords.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk::yarrow;

namespace {

JsonResult<YarrowEventList> events(const QByteArray& json)
{
    return YarrowDecoder::shared().decode<YarrowEventList>(json);
}

// The same text is decoded twice to show that replacement ids are made per decode. The number 42
// is not turned into text but replaced like a missing id, while `evt_1` is kept although it is no
// UUID.
TEST(YarrowEventSummary, AMissingIdIsAFreshUpperCaseUuidEveryTime)
{
    const QByteArray json = R"({"events":[{}, {"id":42}, {"id":"evt_1"}]})";
    const auto first = events(json);
    const auto second = events(json);
    ASSERT_TRUE(first && second);
    for (const YarrowEventSummary& event : {first->events[0], first->events[1]}) {
        ASSERT_TRUE(parseUuidText(event.id).has_value()) << event.id.toStdString();
        EXPECT_EQ(event.id, event.id.toUpper());
    }
    EXPECT_NE(first->events[1].id, u"42"_s);
    EXPECT_EQ(first->events[0].occurredAt, std::nullopt);
    // Two decodes of an event without an id are therefore unequal, so equality can't be used to
    // recognise such an event after a reload.
    EXPECT_NE(first->events[0], second->events[0]);
    EXPECT_EQ(first->events[2], second->events[2]);
    EXPECT_EQ(first->events[2].id, u"evt_1"_s);
}

// Each metadata member is judged alone: 12.5 empties `deletions` but leaves `additions` at 12, and
// the text "12" empties `additions` but leaves `deletions` at 3.
TEST(YarrowEventSummary, MetadataIsFlattenedAndEachMemberFallsBack)
{
    const auto list = events(
        R"({"events":[
            {"id":"a","occurred_at":"2025-03-10T08:00:00Z","type":"pr_merged","title":"Merged #101","url":"https://x",
             "source":"github","metadata":{"actor_login":"mira","repository":"velk/app","branch":"main",
             "additions":12,"deletions":12.5}},
            {"id":"b","occurred_at":"yesterday","metadata":{"additions":"12","deletions":3}},
            {"id":"c","type":7,"metadata":[1]},
            {"id":"d","metadata":"x"},
            {"id":"e","metadata":null}]})");
    ASSERT_TRUE(list.has_value());
    const auto& e = list->events;
    EXPECT_EQ(e[0].actorLogin, u"mira"_s);
    EXPECT_EQ(e[0].branch, u"main"_s);
    EXPECT_EQ(e[0].additions, 12);
    EXPECT_FALSE(e[0].deletions.has_value());
    EXPECT_FALSE(e[1].occurredAt.has_value());
    EXPECT_FALSE(e[1].additions.has_value());
    EXPECT_EQ(e[1].deletions, 3);
    // Events c, d and e have an array, a text and null as metadata; each behaves as if it had
    // none.
    for (int i = 2; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(e[i].actorLogin || e[i].repository || e[i].branch || e[i].additions || e[i].deletions);
    }
    EXPECT_FALSE(e[2].type.has_value());

    // A count of 0 is a known value and must stay distinct from no count; the copy differs from
    // its source in nothing else.
    YarrowEventSummary zero = e[4];
    zero.deletions = 0;
    EXPECT_NE(zero, e[4]);
}

// An empty object is a valid event, so in the second case the null entry is what fails the list.
TEST(YarrowEventList, OnlyANonObjectEventFailsTheList)
{
    EXPECT_TRUE(events(R"({"events":[]})")->events.isEmpty());
    EXPECT_FALSE(events(R"({"events":[{},null]})").has_value());
    EXPECT_FALSE(events(R"({"events":null})").has_value());
    EXPECT_FALSE(events(R"({})").has_value());
}

} // namespace
