/*
 * Checks notifications in both directions: decoding what the server sends and encoding what is
 * stored or sent back. Decoding is strict, so a malformed optional member fails the notification
 * instead of being dropped. Encoding leaves unset members out rather than writing null, and the
 * round-trip test requires a re-encoded notification to decode to an equal value with an equal
 * hash. The remaining tests cover the unread count, the request bodies, the preferences and the
 * acknowledgement.
 */
#include "Printers.h"

#include <VelkYarrow/UuidText.h>
#include <VelkYarrow/YarrowDecoder.h>
#include <VelkYarrow/YarrowNotificationRecords.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk::yarrow;

namespace {

// Members without outer braces, and without `created_at`, which each test supplies so that it can
// vary it.
const QByteArray required = R"("id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","user_id":"0f8fad5b-d9cb-469f-a165-70867728950e",)"
                            R"("entity_type":"change","entity_id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301",)"
                            R"("entity_label":"#101 Add OAuth login","trigger_type":"pr_merged","title":"Merged",)"
                            R"("body":"Mira merged #101")";

// A notification with the required members, `created_at` and whatever `members` adds.
JsonResult<YarrowNotification> notification(const QByteArray& createdAt, const QByteArray& members = {})
{
    // `createdAt` is raw JSON, quotes included, which lets a test pass `null` as well as a time.
    QByteArray json = '{' + required + R"(,"created_at":)" + createdAt;
    if (!members.isEmpty())
        json.append(',').append(members);
    json.append('}');
    return YarrowDecoder::shared().decode<YarrowNotification>(json);
}

// Goes through text and back, so the comparison is made with what would be sent. The null check
// searches the raw text and would also trip on a string value containing that word, so keep it out
// of the test data.
QJsonObject parsed(const QJsonObject& encoded)
{
    const QByteArray text = QJsonDocument(encoded).toJson(QJsonDocument::Compact);
    EXPECT_FALSE(text.contains("null")) << text.toStdString();
    return QJsonDocument::fromJson(text).object();
}

TEST(YarrowNotification, DecodesStrictlyAndKnowsWhetherItIsUnread)
{
    const auto unread = notification(R"("2025-03-10T08:00:00Z")");
    ASSERT_TRUE(unread.has_value());
    EXPECT_TRUE(unread->isUnread());
    EXPECT_FALSE(unread->pinId.has_value());
    // An explicit null for the read time or the pin counts as absent, so the notification is still
    // unread.
    const auto nulls = notification(R"("2025-03-10T08:00:00Z")", R"("read_at":null,"pin_id":null)");
    ASSERT_TRUE(nulls.has_value());
    EXPECT_TRUE(nulls->isUnread());
    const auto read = notification(R"("2025-03-10T08:00:00Z")",
                                   R"("read_at":"2025-03-10T09:00:00Z","pin_id":"9b2c1e4a-6d3f-4a8b-9c7e-1f2a3b4c5d6e")");
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->isUnread());

    // Unlike null, a value that is present but unreadable is an error: an empty pin id, a date
    // without a time, a number as a time.
    for (const QByteArray& bad : {QByteArray(R"("pin_id":"")"), QByteArray(R"("read_at":"2025-03-10")"),
                                  QByteArray(R"("read_at":5)")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(notification(R"("2025-03-10T08:00:00Z")", bad).has_value());
    }
    EXPECT_FALSE(notification("null").has_value());
    // The creation time needs a zone; the same text ending in `Z` decodes above.
    EXPECT_FALSE(notification(R"("2025-03-10T08:00:00")").has_value());
    QByteArray withoutBody = required;
    // Edits a copy, and depends on this exact text being in `required`. If the body there is
    // reworded, nothing is replaced and the expectation below fails.
    withoutBody.replace(R"("body":"Mira merged #101")", R"("body":null)");
    EXPECT_FALSE(YarrowDecoder::shared()
                     .decode<YarrowNotification>('{' + withoutBody + R"(,"created_at":"2025-03-10T08:00:00Z"})")
                     .has_value());
}

// The times cover offsets that cross midnight and fractions of a second: 23:30 at -04:30 on 9
// March is 04:00 UTC on 10 March. Whatever precision the first decode keeps must survive encoding,
// or the copy would no longer equal the original.
TEST(YarrowNotification, ReEncodedNotificationsDecodeToEqualValues)
{
    const struct {
        QByteArray createdAt;
        QByteArray members;
    } cases[] = {
        {R"("2025-03-10T08:00:00Z")", {}},
        {R"("2025-03-10T08:00:00.123456Z")", R"("read_at":"2025-03-10T10:00:00.5+02:00")"},
        {R"("2025-03-09T23:30:00-04:30")", R"("pin_id":"9b2c1e4a-6d3f-4a8b-9c7e-1f2a3b4c5d6e")"},
        {R"("1999-12-31T23:59:59.999+14:00")", R"("read_at":"2000-01-01T00:00:00.001Z","pin_id":"9B2C1E4A-6D3F-4A8B-9C7E-1F2A3B4C5D6E")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.createdAt.toStdString());
        const auto original = notification(c.createdAt, c.members);
        ASSERT_TRUE(original.has_value());
        const QByteArray encoded = QJsonDocument(original->toJson()).toJson(QJsonDocument::Compact);
        // The first case has neither a read time nor a pin id, so this shows that unset members
        // are left out.
        EXPECT_FALSE(encoded.contains("null"));
        const auto copy = YarrowDecoder::shared().decode<YarrowNotification>(encoded);
        ASSERT_TRUE(copy.has_value()) << encoded.toStdString();
        EXPECT_EQ(*copy, *original);
        EXPECT_EQ(qHash(*copy), qHash(*original));

        // The store's copy with a changed read time decodes too.
        QJsonObject marked = original->toJson();
        // Insert adds the read time where there was none and replaces it where there was one, so
        // in all cases the result must be read. The object is decoded directly, without a trip
        // through text.
        marked.insert(u"read_at"_s, u"2025-03-11T00:00:00Z"_s);
        const auto markedCopy = readJson<YarrowNotification>(marked);
        ASSERT_TRUE(markedCopy.has_value());
        EXPECT_FALSE(markedCopy->isUnread());
    }
}

// A count of 0 is valid, but it has to be stated: a missing count is an error rather than being
// taken as 0, and so is 1.5.
TEST(YarrowNotificationList, NeedsTheUnreadCount)
{
    const auto empty = YarrowDecoder::shared().decode<YarrowNotificationList>(R"({"notifications":[],"unread_count":0})");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->notifications.isEmpty());
    EXPECT_FALSE(YarrowDecoder::shared().decode<YarrowNotificationList>(R"({"notifications":[]})").has_value());
    EXPECT_FALSE(YarrowDecoder::shared()
                     .decode<YarrowNotificationList>(R"({"notifications":[],"unread_count":1.5})")
                     .has_value());
}

// A read request sets either a list of ids or the `all` flag, and the one left unset must not show
// up in the body. Ids go out in upper case even when they were parsed from lower-case text.
TEST(YarrowNotificationBodies, CarryNoNullsAndUpperCaseUuids)
{
    YarrowNotificationReadBody some;
    some.ids = QStringList{uuidText(*parseUuidText(u"7c9e6679-7425-40de-944b-e07fc1f90ae7"))};
    EXPECT_EQ(parsed(some.toJson()),
              (QJsonObject{{u"ids"_s, QJsonArray{u"7C9E6679-7425-40DE-944B-E07FC1F90AE7"_s}}}));
    YarrowNotificationReadBody all;
    all.all = true;
    EXPECT_EQ(parsed(all.toJson()), (QJsonObject{{u"all"_s, true}}));

    // The values are, in order, pin, in-app and desktop. Without a pin the patch has no `pin_id`
    // key, while a false switch is still written, because false is a setting and not an absence.
    YarrowNotificationPreferencesPatch global{std::nullopt, true, false};
    EXPECT_EQ(parsed(global.toJson()), (QJsonObject{{u"in_app_enabled"_s, true}, {u"desktop_enabled"_s, false}}));
    YarrowNotificationPreferencesPatch onePin{parseUuidText(u"9b2c1e4a-6d3f-4a8b-9c7e-1f2a3b4c5d6e"), false, true};
    EXPECT_EQ(parsed(onePin.toJson()),
              (QJsonObject{{u"pin_id"_s, u"9B2C1E4A-6D3F-4A8B-9C7E-1F2A3B4C5D6E"_s},
                           {u"in_app_enabled"_s, false},
                           {u"desktop_enabled"_s, true}}));
}

// An empty list of overrides is fine, but the global settings must be there, and the text "yes" is
// not accepted for a boolean.
TEST(YarrowNotificationPreferences, GlobalAndOverridesAreRequired)
{
    const auto preferences = YarrowDecoder::shared().decode<YarrowNotificationPreferences>(
        R"({"global":{"in_app_enabled":true,"desktop_enabled":false},
            "overrides":[{"pin_id":"9b2c1e4a-6d3f-4a8b-9c7e-1f2a3b4c5d6e","in_app_enabled":false,"desktop_enabled":true}]})");
    ASSERT_TRUE(preferences.has_value());
    EXPECT_TRUE(preferences->global.inAppEnabled);
    ASSERT_EQ(preferences->overrides.size(), 1);
    EXPECT_TRUE(preferences->overrides[0].desktopEnabled);
    EXPECT_TRUE(YarrowDecoder::shared()
                    .decode<YarrowNotificationPreferences>(
                        R"({"global":{"in_app_enabled":true,"desktop_enabled":true},"overrides":[]})")
                    .has_value());
    EXPECT_FALSE(YarrowDecoder::shared().decode<YarrowNotificationPreferences>(R"({"overrides":[]})").has_value());
    EXPECT_FALSE(YarrowDecoder::shared()
                     .decode<YarrowNotificationPreferences>(
                         R"({"global":{"in_app_enabled":"yes","desktop_enabled":true},"overrides":[]})")
                     .has_value());
    EXPECT_FALSE(YarrowDecoder::shared().decode<YarrowNotificationAck>("{}").has_value());
    // A false `ok` is a successfully decoded answer, so callers must look at the value as well as
    // at whether decoding succeeded.
    EXPECT_FALSE(YarrowDecoder::shared().decode<YarrowNotificationAck>(R"({"ok":false})")->ok);
}

} // namespace
