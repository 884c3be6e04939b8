/*
 * Checks decoding of features, the lists and envelopes around them, and their status reports. Slug
 * and name are required wherever a feature appears, while ids, times, mappings and summaries
 * become empty when they can't be read. The containers differ in strictness: a bad row fails the
 * feature list and a null feature fails its wrapper, but a missing or null status is a normal
 * answer. Most single-feature cases go through a helper that supplies a valid slug and name, and
 * the rest decode complete JSON texts.
 */
#include "Printers.h"

#include <VelkYarrow/YarrowDecoder.h>
#include <VelkYarrow/YarrowFeatureRecords.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk::yarrow;

namespace {

const YarrowDecoder& decoder()
{
    return YarrowDecoder::shared();
}

// Takes extra members without outer braces, separated by commas. The leading comma is added just
// when there are some, since JSON doesn't allow a trailing one.
JsonResult<YarrowFeature> feature(const QByteArray& members)
{
    QByteArray json = R"({"slug":"sign-in","name":"Sign-in")";
    if (!members.isEmpty())
        json.append(',').append(members);
    json.append('}');
    return decoder().decode<YarrowFeature>(json);
}

// Null in an optional member reads the same as leaving it out. A time without a zone or given as a
// number becomes empty and the row survives, but one row without a name, or a null row, fails the
// list, even when the row before it is good.
TEST(YarrowFeatureList, RowsNeedASlugAndANameOnly)
{
    const auto list = decoder().decode<YarrowFeatureList>(
        R"({"features":[{"slug":"a","name":"A","status":null,"icon":null,"last_event_at":null},
                        {"slug":"b","name":"B","status":"active","icon":"key","last_event_at":"2025-03-10T08:00"},
                        {"slug":"c","name":"C","last_event_at":1741600000}]})");
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->features.size(), 3);
    EXPECT_EQ(list->features[0], (YarrowFeatureSummary{u"a"_s, u"A"_s, {}, {}, {}}));
    EXPECT_EQ(list->features[1].icon, u"key"_s);
    EXPECT_FALSE(list->features[1].lastEventAt.has_value());
    EXPECT_FALSE(list->features[2].lastEventAt.has_value());

    EXPECT_FALSE(decoder().decode<YarrowFeatureList>(R"({"features":[{"slug":"a","name":"A"},{"slug":"b"}]})").has_value());
    EXPECT_FALSE(decoder().decode<YarrowFeatureList>(R"({"features":[{"slug":"a","name":"A"},null]})").has_value());
    EXPECT_FALSE(decoder().decode<YarrowFeatureList>(R"({"features":null})").has_value());
}

// The id and the mappings are extras: whatever their shape, the feature still decodes with its
// slug.
TEST(YarrowFeature, AnUnreadableIdOrMappingNeverFailsTheFeature)
{
    const auto full = feature(R"("id":"9B2C1E4A-6D3F-4A8B-9C7E-1F2A3B4C5D6E","status":"active","description":"d",)"
                              R"("mappings":{"github":{"patterns_by_repo":{"velk/app":["src/Auth/**","docs/auth.md"],)"
                              R"("velk/cli":["cmd/login.go"]}}},"created_at":"2025-01-01T00:00:00Z")");
    ASSERT_TRUE(full.has_value());
    EXPECT_TRUE(full->uuid.has_value());
    EXPECT_EQ(full->patternsByRepo,
              (QMap<QString, QStringList>{{u"velk/app"_s, {u"src/Auth/**"_s, u"docs/auth.md"_s}},
                                          {u"velk/cli"_s, {u"cmd/login.go"_s}}}));

    for (const QByteArray& members : {QByteArray(R"("id":"not-a-uuid")"), QByteArray(R"("id":42)")}) {
        SCOPED_TRACE(members.toStdString());
        const auto decoded = feature(members);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_FALSE(decoded->uuid.has_value());
        EXPECT_EQ(decoded->slug, u"sign-in"_s);
    }
    // Covers a missing or wrongly typed value at each level down to the single pattern. The
    // pattern map is read whole or not at all: with `"a":["x"],"b":5` the good entry for `a` is
    // dropped too, so callers never get a partial map.
    for (const QByteArray& members :
         {QByteArray(), QByteArray(R"("mappings":null)"), QByteArray(R"("mappings":{})"),
          QByteArray(R"("mappings":{"github":null})"), QByteArray(R"("mappings":{"github":{}})"),
          QByteArray(R"("mappings":{"github":{"patterns_by_repo":null}})"), QByteArray(R"("mappings":[1])"),
          QByteArray(R"("mappings":{"github":"x"})"),
          QByteArray(R"("mappings":{"github":{"patterns_by_repo":{"a":["x"],"b":5}}})"),
          QByteArray(R"("mappings":{"github":{"patterns_by_repo":{"a":["x",1]}}})")}) {
        SCOPED_TRACE(members.toStdString());
        const auto decoded = feature(members);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(decoded->patternsByRepo.isEmpty());
    }
    // Inside its wrapper a feature is strict again: leaving out the name or sending null is an
    // error, not an empty result.
    EXPECT_FALSE(decoder().decode<YarrowFeatureShow>(R"({"feature":{"slug":"s"}})").has_value());
    EXPECT_FALSE(decoder().decode<YarrowFeatureShow>(R"({"feature":null})").has_value());
    EXPECT_TRUE(decoder().decode<YarrowFeatureShow>(R"({"feature":{"slug":"s","name":"n"}})").has_value());
}

// Repositories form a map, so the order in which they are written has no effect on equality or
// hash. The patterns of one repository form a list, so `1,2` and `2,1` differ.
TEST(YarrowFeature, PatternMapsCompareAsMapsButPatternsInOrder)
{
    const auto ab = feature(R"("mappings":{"github":{"patterns_by_repo":{"a":["1","2"],"b":["3"]}}})");
    const auto ba = feature(R"("mappings":{"github":{"patterns_by_repo":{"b":["3"],"a":["1","2"]}}})");
    const auto swapped = feature(R"("mappings":{"github":{"patterns_by_repo":{"a":["2","1"],"b":["3"]}}})");
    ASSERT_TRUE(ab && ba && swapped);
    EXPECT_EQ(*ab, *ba);
    EXPECT_EQ(qHash(*ab), qHash(*ba));
    EXPECT_NE(*ab, *swapped);
}

// The summary may arrive as an array of runs or as a string whose content is that array in JSON,
// and both must give equal statuses.
TEST(YarrowFeatureStatus, TheSummaryMayBeRunsOrTheirJsonText)
{
    const QByteArray runs = R"([{"text":"On track","status":"healthy"},{"text":" for Friday","bold":true}])";
    const QString runsText = QString::fromUtf8(runs);
    const auto asArray = decoder().decode<YarrowFeatureStatus>(R"({"status":"active","summary":)" + runs + '}');
    // Built through QJsonObject so that the quotes inside the runs are escaped; pasting the text
    // between quotes would break the JSON.
    const auto asString = decoder().decode<YarrowFeatureStatus>(
        QJsonDocument(QJsonObject{{u"status"_s, u"active"_s}, {u"summary"_s, runsText}}).toJson());
    ASSERT_TRUE(asArray && asString);
    ASSERT_TRUE(asArray->summary.has_value());
    EXPECT_EQ(asArray->summary->size(), 2);
    EXPECT_EQ(*asArray, *asString);

    // None of these is an array of objects: a sentence, a number, an array with a text among its
    // runs, a string holding a single JSON object, and null. The summary is dropped as a whole
    // while the reason beside it is kept.
    for (const QByteArray& summary :
         {QByteArray(R"("The feature is on track.")"), QByteArray("42"), QByteArray(R"([{"text":"a"},"b"])"),
          QByteArray(R"("{\"text\":\"a\"}")"), QByteArray("null")}) {
        SCOPED_TRACE(summary.toStdString());
        const auto status = decoder().decode<YarrowFeatureStatus>(R"({"status_reason":"r","summary":)" + summary + '}');
        ASSERT_TRUE(status.has_value());
        EXPECT_FALSE(status->summary.has_value());
        EXPECT_EQ(status->statusReason, u"r"_s);
    }
    const auto empty = decoder().decode<YarrowFeatureStatus>(R"({"summary":[]})");
    ASSERT_TRUE(empty.has_value());
    // Compares the optional with a list, so it fails if the summary is unset as well as if it has
    // runs.
    EXPECT_EQ(empty->summary, QList<RichTextPart>{}) << "an empty array is not the same as none";
}

// Missing and null both mean no status. An empty object is a status whose members are all unset,
// which is not the same as none, and a status of the wrong type is an error.
TEST(YarrowFeatureStatusEnvelope, NoStatusIsNoError)
{
    for (const QByteArray& none : {QByteArray("{}"), QByteArray(R"({"status":null})")}) {
        const auto envelope = decoder().decode<YarrowFeatureStatusEnvelope>(none);
        ASSERT_TRUE(envelope.has_value());
        EXPECT_FALSE(envelope->status.has_value());
    }
    const auto present = decoder().decode<YarrowFeatureStatusEnvelope>(R"({"status":{}})");
    ASSERT_TRUE(present.has_value());
    EXPECT_EQ(present->status, YarrowFeatureStatus{});
    EXPECT_FALSE(decoder().decode<YarrowFeatureStatusEnvelope>(R"({"status":"active"})").has_value());
}

} // namespace
