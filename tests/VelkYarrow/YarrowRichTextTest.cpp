/*
 * Checks how much of a narrative survives when parts of its JSON are malformed. A narrative
 * decodes to one of three outcomes: an error, an unknown narrative equal to a default one, or a
 * filled v2 whose damaged parts have been dropped. The table test walks the damage from references
 * and tooltips up to whole lists, and the later tests cover the format switch, the defaults of a
 * single run, and equality with hashing. Nearly all input goes through narrative(), which hands
 * back the undigested result so that a test can tell the outcomes apart.
 */
#include "Printers.h"

#include <VelkYarrow/YarrowDecoder.h>
#include <VelkYarrow/YarrowRichText.h>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace velk::yarrow;

namespace {

JsonResult<YarrowNarrative> narrative(const QByteArray& json)
{
    return YarrowDecoder::shared().decode<YarrowNarrative>(json);
}

// A v2 narrative whose headline run is `run`, with one sound deep dive and one sound contributor beside it.
QByteArray v2WithHeadlineRun(const QByteArray& run)
{
    // `run` is pasted between the brackets as it is, so it may hold several elements:
    // {"text":"a"},null,{"text":"c"} makes a headline of three.
    return R"({"format":"v2","headline":[)" + run
        + R"(],"deepDive":[{"title":"Auth","parts":[{"text":"done"}]}],"contributors":[{"name":"Mira","updates":[{"text":"x"}]}]})";
}

TEST(YarrowNarrative, EveryStrictFailureIsAbsorbedWhereItsTableSays)
{
    // Each case must decode to a v2 narrative, and its check then looks at what was lost and,
    // where there is something beside it, what was kept.
    const struct {
        const char* name;
        QByteArray json;
        std::function<void(const NarrativeV2&)> check;
    } cases[] = {
        {"reference without type: the run loses its references only",
         v2WithHeadlineRun(R"({"text":"PR","bold":true,"status":"healthy","references":[{"type":"pr","prNumber":4},{"label":"x"}]})"),
         [](const NarrativeV2& n) {
             ASSERT_EQ(n.headline.size(), 1);
             // One bad reference costs the run all of them: the sound one with prNumber 4 goes
             // too, because the list is read as a whole.
             EXPECT_FALSE(n.headline[0].references.has_value());
             EXPECT_EQ(n.headline[0].text, u"PR"_s);
             EXPECT_TRUE(n.headline[0].bold);
             EXPECT_EQ(n.headline[0].status, u"healthy"_s);
         }},
        {"reference with a wrong-typed optional member",
         v2WithHeadlineRun(R"({"text":"PR","references":[{"type":"pr","prNumber":"42"}],"tooltip":[{"label":"a","text":"b"}]})"),
         [](const NarrativeV2& n) {
             ASSERT_EQ(n.headline.size(), 1);
             // The string "42" is not converted to a number. A wrong-typed member fails its
             // reference even though it is optional, and the failure stops at the list, so the
             // tooltip stays.
             EXPECT_FALSE(n.headline[0].references.has_value());
             EXPECT_EQ(n.headline[0].tooltip, (QList<YarrowTooltip>{{u"a"_s, u"b"_s}}));
         }},
        {"tooltip without text: the run loses its tooltips only",
         v2WithHeadlineRun(R"({"text":"t","tooltip":[{"label":"a"}],"references":[{"type":"branch","value":"main"}]})"),
         [](const NarrativeV2& n) {
             ASSERT_EQ(n.headline.size(), 1);
             // The mirror of the cases above: references and tooltips are dropped independently of
             // each other.
             EXPECT_FALSE(n.headline[0].tooltip.has_value());
             ASSERT_TRUE(n.headline[0].references.has_value());
             EXPECT_EQ(n.headline[0].references->at(0).value, u"main"_s);
         }},
        {"a run that is not an object empties the headline",
         v2WithHeadlineRun(R"({"text":"a"},null,{"text":"c"})"),
         [](const NarrativeV2& n) {
             // The null in the middle takes the runs on both sides with it. An empty headline,
             // rather than a shortened one, is the expected result, and the sibling lists are
             // untouched.
             EXPECT_TRUE(n.headline.isEmpty());
             EXPECT_EQ(n.deepDive.size(), 1);
             EXPECT_TRUE(n.contributors.has_value());
         }},
        {"a deep dive without parts empties the deep dives",
         R"({"format":"v2","headline":[{"text":"h"}],"deepDive":[{"title":"A","parts":[]},{"title":"B"}]})",
         [](const NarrativeV2& n) {
             // "A" is sound, since an empty parts list is allowed, but it is lost along with "B",
             // which has no parts at all.
             EXPECT_TRUE(n.deepDive.isEmpty());
             EXPECT_EQ(n.headline.size(), 1);
         }},
        {"a deep dive whose run is not an object",
         R"({"format":"v2","deepDive":[{"title":"A","parts":["text"]}]})",
         [](const NarrativeV2& n) { EXPECT_TRUE(n.deepDive.isEmpty()); }},
        {"a contributor without updates makes contributors none",
         R"({"format":"v2","headline":[{"text":"h"}],"contributors":[{"name":"Mira"}]})",
         [](const NarrativeV2& n) {
             // Contributors are optional, so a failure leaves them unset and not empty. The next
             // case but one depends on that difference: a list sent empty stays set.
             EXPECT_FALSE(n.contributors.has_value());
             EXPECT_EQ(n.headline.size(), 1);
         }},
        {"an empty contributor list stays an empty list", R"({"format":"v2","contributors":[]})",
         [](const NarrativeV2& n) { EXPECT_EQ(n.contributors, QList<YarrowContributorEntry>{}); }},
        {"a headline that is a string", R"({"format":"v2","headline":"Big day","deepDive":[{"title":"A","parts":[]}]})",
         [](const NarrativeV2& n) {
             // A headline of the wrong type is treated like one with a bad run: it becomes empty
             // and the deep dives are still read.
             EXPECT_TRUE(n.headline.isEmpty());
             EXPECT_EQ(n.deepDive.size(), 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = narrative(c.json);
        // Both assertions must hold before v2 is dereferenced below, since an unknown narrative
        // has no v2 to check.
        ASSERT_TRUE(decoded.has_value()) << decoded.error().description().toStdString();
        ASSERT_FALSE(decoded->isUnknown());
        // A failed ASSERT inside a check returns from that lambda only, so the remaining cases
        // still run. The trace names the case that failed.
        c.check(*decoded->v2);
    }
}

TEST(YarrowNarrative, OnlyExactlyV2IsRead)
{
    const auto bold = narrative(R"({"format":"v2","headline":[{"text":"Shipped","bold":true}]})");
    ASSERT_TRUE(bold.has_value());
    ASSERT_FALSE(bold->isUnknown());
    EXPECT_EQ(bold->v2->headline, (QList<RichTextPart>{RichTextPart{u"Shipped"_s, true, {}, {}, {}}}));
    // Lists missing from the JSON differ in the same way as damaged ones: deepDive becomes empty,
    // contributors stay unset.
    EXPECT_TRUE(bold->v2->deepDive.isEmpty());
    EXPECT_FALSE(bold->v2->contributors.has_value());

    // An absent, null, empty, differently cased or newer format is no error. The result equals a
    // default narrative, so nothing of the headline sent with it is kept.
    for (const QByteArray& unknown : {QByteArray(R"({"headline":[{"text":"x"}]})"), QByteArray(R"({"format":null})"),
                                      QByteArray(R"({"format":""})"), QByteArray(R"({"format":"V2"})"),
                                      QByteArray(R"({"format":"v3","headline":7})")}) {
        SCOPED_TRACE(unknown.toStdString());
        const auto decoded = narrative(unknown);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(decoded->isUnknown());
        EXPECT_EQ(*decoded, YarrowNarrative{});
    }
    // A format that is not a string, or a narrative that is not an object, is an error and not an
    // unknown narrative.
    EXPECT_FALSE(narrative(R"({"format":2})").has_value());
    EXPECT_FALSE(readJson<YarrowNarrative>(QJsonValue(u"v2"_s)).has_value());
}

TEST(RichTextPart, EachMemberFallsBackOnItsOwn)
{
    // The first run lacks every member and the next two have members of the wrong type. A number
    // or a string is not taken for a bool, so 1 and "true" both leave bold at its default.
    const auto runs = YarrowDecoder::shared().decode<QList<RichTextPart>>(
        R"([{}, {"text":5,"bold":1,"status":true}, {"bold":"true"},
            {"text":"chip","references":[{"type":"linear","label":null,"prNumber":12,"linearIssueId":"VEL-1"}]}])");
    ASSERT_TRUE(runs.has_value());
    EXPECT_EQ(runs->at(0), RichTextPart{});
    EXPECT_EQ(runs->at(1), RichTextPart{});
    EXPECT_EQ(runs->at(2), RichTextPart{});
    // A null label counts as absent and does not fail the reference, unlike the wrong-typed
    // prNumber in the table test.
    YarrowReference linear;
    linear.type = u"linear"_s;
    linear.prNumber = 12;
    linear.linearIssueId = u"VEL-1"_s;
    EXPECT_EQ(runs->at(3).references, QList<YarrowReference>{linear});
}

TEST(YarrowNarrative, EqualityKeepsTheOrderOfDeepDives)
{
    const auto ab = narrative(R"({"format":"v2","deepDive":[{"title":"A","parts":[]},{"title":"B","parts":[]}]})");
    const auto ba = narrative(R"({"format":"v2","deepDive":[{"title":"B","parts":[]},{"title":"A","parts":[]}]})");
    const auto ab2 = narrative(R"({"format":"v2","deepDive":[{"title":"A","parts":[]},{"title":"B","parts":[]}]})");
    ASSERT_TRUE(ab && ba && ab2);
    EXPECT_NE(*ab, *ba);
    EXPECT_EQ(*ab, *ab2);
    EXPECT_EQ(qHash(*ab), qHash(*ab2));
    EXPECT_NE(*ab, YarrowNarrative{});
    // An unknown narrative and a v2 one with nothing in it are different values, and their hashes
    // are expected to tell them apart as well.
    EXPECT_NE(qHash(YarrowNarrative{}), qHash(YarrowNarrative{NarrativeV2{}}));
}

} // namespace
