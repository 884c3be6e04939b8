/*
 * Checks how a digest, and the envelope that may carry one, is read from JSON: which values must
 * be right, which may be dropped, and when two digests count as equal. One test decodes a whole
 * document from a fixture on disk; the others write their JSON inline. The table and equality
 * tests go through a helper that overlays a few members on a minimal valid object, so a row's
 * outcome depends on the members it names. Results hold either a value or an error, so the tests
 * assert success before they dereference.
 */
#include "Printers.h"

#include <VelkYarrow/UuidText.h>
#include <VelkYarrow/YarrowDecoder.h>
#include <VelkYarrow/YarrowDigestRecords.h>

#include <QFile>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk::yarrow;

namespace {

// Uses EXPECT rather than ASSERT because GoogleTest's fatal assertions need a function returning
// void. If the file can't be opened, the failure is recorded and the bytes come back empty, so the
// caller's decode is what stops the test.
QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(VELK_YARROW_FIXTURES) + u'/' + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// A digest with its six required members, with `members` added or put in their place.
JsonResult<YarrowDigest> digest(const QByteArray& members)
{
    QJsonObject object = YarrowDecoder::shared()
                             .parse(R"({"id":"6fa459ea-ee8a-3ca4-894e-db77e160355e",)"
                                    R"("app_id":"0f8fad5b-d9cb-469f-a165-70867728950e","digest_date":"2025-03-09",)"
                                    R"("narrative":{"format":"v2"},"event_count":0,"contributor_count":1})")
                             ->toObject();
    // `members` is a comma-separated run of JSON members without the outer braces; empty text
    // gives `{}` and leaves the base object as it is.
    const QJsonObject changes = YarrowDecoder::shared().parse('{' + members + '}')->toObject();
    // Inserting under an existing key replaces its value, so `"event_count":3.5` takes the place
    // of the base 0 instead of producing a duplicate key, as joining the two texts would.
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        object.insert(it.key(), it.value());
    return readJson<YarrowDigest>(object);
}

TEST(YarrowDigestEnvelope, ARealisticDigestDecodesWhole)
{
    const auto envelope = YarrowDecoder::shared().decode<YarrowDigestEnvelope>(fixture(u"digest.json"_s));
    ASSERT_TRUE(envelope.has_value()) << envelope.error().description().toStdString();
    ASSERT_TRUE(envelope->digest.has_value());
    const YarrowDigest& d = *envelope->digest;
    EXPECT_EQ(d.appId, parseUuidText(u"0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_EQ(d.digestDate, u"2025-03-09"_s);
    EXPECT_EQ(d.eventCount, 42);
    EXPECT_EQ(d.contributorCount, 3);
    EXPECT_EQ(d.focusRepository, u"velk/app"_s);
    EXPECT_EQ(d.generatedAt, QDateTime(QDate(2025, 3, 10), QTime(5, 0, 0, 123), Qt::UTC));
    ASSERT_EQ(d.featureHighlights.size(), 2);
    // A highlight may lack a feature id, and a status outside the usual words is kept as plain
    // text; neither costs the digest its highlights.
    EXPECT_FALSE(d.featureHighlights[1].featureId.has_value());
    EXPECT_EQ(d.featureHighlights[1].status, u"wobbly"_s);
    // Must come before the dereference of `v2` below, which relies on the narrative having been
    // recognised.
    ASSERT_FALSE(d.narrative.isUnknown());
    const NarrativeV2& n = *d.narrative.v2;
    ASSERT_EQ(n.headline.size(), 3);
    ASSERT_TRUE(n.headline[2].references.has_value());
    EXPECT_EQ(n.headline[2].references->at(0).prNumber, 102);
    EXPECT_EQ(n.deepDive.size(), 2);
    ASSERT_TRUE(n.contributors.has_value());
    EXPECT_EQ(n.contributors->at(1).updates[0].references->at(0).linearIssueId, u"VEL-12"_s);
}

// An absent digest and a null one both give a successful envelope with nothing inside. A digest
// that is present gets no such leniency: the last case leaves out `narrative`, and the error fails
// the envelope instead of passing for "no digest yet".
TEST(YarrowDigestEnvelope, NoDigestYetIsNotABrokenDigest)
{
    for (const QByteArray& none : {QByteArray("{}"), QByteArray(R"({"digest":null})")}) {
        const auto envelope = YarrowDecoder::shared().decode<YarrowDigestEnvelope>(none);
        ASSERT_TRUE(envelope.has_value());
        EXPECT_FALSE(envelope->digest.has_value());
    }
    EXPECT_FALSE(YarrowDecoder::shared()
                     .decode<YarrowDigestEnvelope>(
                         R"({"digest":{"id":"6fa459ea-ee8a-3ca4-894e-db77e160355e","app_id":"6fa459ea-ee8a-3ca4-894e-db77e160355e",)"
                         R"("digest_date":"d","event_count":1,"contributor_count":1}})")
                     .has_value());
}

// Highlights, focus repository and generation time drop to empty when unreadable, each without
// disturbing the others. Highlights fall back as one list: three good entries followed by one
// without a name give zero highlights, not three. A narrative with an unfamiliar format text still
// decodes, as unknown, while a narrative or format of the wrong JSON type fails the digest.
TEST(YarrowDigest, ThreeMembersFallBackAndTheRestAreStrict)
{
    const struct {
        const char* name;
        QByteArray members;
        bool decodes;
        // Checked on the decoded digest. Rows that expect a failure have nothing to check and
        // leave it null, so it may be called just when `decodes` is true.
        std::function<bool(const YarrowDigest&)> holds;
    } cases[] = {
        {"no highlights", "", true, [](const auto& d) { return d.featureHighlights.isEmpty(); }},
        {"null highlights", R"("feature_highlights":null)", true, [](const auto& d) { return d.featureHighlights.isEmpty(); }},
        {"one highlight without a name empties the list",
         R"("feature_highlights":[{"featureName":"a"},{"featureName":"b"},{"featureName":"c"},{"status":"healthy"}])", true,
         [](const auto& d) { return d.featureHighlights.isEmpty(); }},
        {"a highlight id that is no UUID empties the list",
         R"("feature_highlights":[{"featureName":"a","featureId":"x"}])", true,
         [](const auto& d) { return d.featureHighlights.isEmpty(); }},
        {"a highlight status that is a number empties the list",
         R"("feature_highlights":[{"featureName":"a","status":3}])", true,
         [](const auto& d) { return d.featureHighlights.isEmpty(); }},
        {"a numeric focus repository", R"("focus_repository":12,"generated_at":"2025-03-10T06:00:00Z")", true,
         [](const auto& d) { return !d.focusRepository && d.generatedAt.has_value(); }},
        {"a zoneless generation time", R"("generated_at":"2025-03-10T06:00:00","focus_repository":"r")", true,
         [](const auto& d) { return !d.generatedAt && d.focusRepository == u"r"_s; }},
        {"an unknown narrative format", R"("narrative":{"format":"v9"})", true,
         [](const auto& d) { return d.narrative.isUnknown(); }},
        {"a fractional count", R"("event_count":3.5)", false, nullptr},
        {"a count written as text", R"("contributor_count":"3")", false, nullptr},
        {"a numeric date", R"("digest_date":20250309)", false, nullptr},
        {"a narrative that is text", R"("narrative":"v2")", false, nullptr},
        {"a numeric format", R"("narrative":{"format":2})", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = digest(c.members);
        // A mismatch ends the whole test here, which keeps the dereference below from touching a
        // result without a value.
        ASSERT_EQ(decoded.has_value(), c.decodes);
        if (c.decodes) {
            EXPECT_TRUE(c.holds(*decoded));
        }
    }
}

TEST(YarrowDigest, EqualityCoversTheGenerationTimeAndHighlightOrder)
{
    const auto a = digest(R"("generated_at":"2025-03-10T06:00:00Z","feature_highlights":[{"featureName":"a"},{"featureName":"b"}])");
    // 07:00 at +01:00 is 06:00 UTC, the same instant as in `a`, so the two digests must be equal
    // and hash alike even though their texts differ.
    const auto same = digest(R"("generated_at":"2025-03-10T07:00:00+01:00","feature_highlights":[{"featureName":"a"},{"featureName":"b"}])");
    const auto later = digest(R"("generated_at":"2025-03-10T06:00:01Z","feature_highlights":[{"featureName":"a"},{"featureName":"b"}])");
    const auto swapped = digest(R"("generated_at":"2025-03-10T06:00:00Z","feature_highlights":[{"featureName":"b"},{"featureName":"a"}])");
    ASSERT_TRUE(a && same && later && swapped);
    EXPECT_EQ(*a, *same);
    EXPECT_EQ(qHash(*a), qHash(*same));
    EXPECT_NE(*a, *later);
    EXPECT_NE(*a, *swapped);
}

} // namespace
