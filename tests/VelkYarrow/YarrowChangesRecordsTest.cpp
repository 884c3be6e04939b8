/*
 * Covers the records behind the changes board: the pull request list with its feature tags, the
 * view settings and their patch, and the results of sync and retag. The list is decoded from a
 * fixture file and then carried on through toBucketable() and ChangesColumns::bucket(), so
 * decoding and sorting into columns are checked together. The other tests use short literals to
 * draw the line between members that fall back when unreadable and members that fail the whole
 * decode. Patches go the other way, from a struct to JSON.
 */
#include "Printers.h"

#include <VelkYarrow/UuidText.h>
#include <VelkYarrow/YarrowChangesRecords.h>
#include <VelkYarrow/YarrowDecoder.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;
using namespace velk::yarrow;
using Key = ChangesColumnKey;

namespace {

const YarrowDecoder& decoder()
{
    return YarrowDecoder::shared();
}

// VELK_YARROW_FIXTURES must be defined by the build as a string literal naming the folder. EXPECT
// is used because ASSERT can't return from a function with a result, so after a failed open the
// caller gets empty bytes and its decode fails too.
QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(VELK_YARROW_FIXTURES) + u'/' + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// A pull request with its required members and whatever `members` adds or replaces.
JsonResult<YarrowPullRequest> pullRequest(const QByteArray& members)
{
    // The object is left open here so that `members` can be added before the closing brace.
    QByteArray json = R"({"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","repository":"r","pr_number":1,"title":"t")";
    // Without this check an empty `members` would leave a comma before the brace, which is not
    // valid JSON.
    if (!members.isEmpty())
        json.append(',').append(members);
    json.append('}');
    // The parse result is dereferenced unchecked, so `members` must be well-formed key and value
    // pairs. A bad value still comes back as a failed JsonResult.
    return readJson<YarrowPullRequest>(*decoder().parse(json));
}

QJsonObject parsed(const QJsonObject& encoded)
{
    // Compared after a trip through text, as the service would read it.
    return QJsonDocument::fromJson(QJsonDocument(encoded).toJson(QJsonDocument::Compact)).object();
}

TEST(YarrowChangesListEnvelope, ARealisticListDecodesAndBucketsIntoItsColumns)
{
    const auto envelope = decoder().decode<YarrowChangesListEnvelope>(fixture(u"changes-list.json"_s));
    ASSERT_TRUE(envelope.has_value()) << envelope.error().description().toStdString();
    ASSERT_EQ(envelope->pullRequests.size(), 9);
    ASSERT_EQ(envelope->featureTags.size(), 2);

    // A fixed moment stands in for the clock, so the columns that depend on age come out the same
    // on any day. Pull request 101 had its last event at 09:15:00.250 that morning, under three
    // hours earlier.
    const BucketingOptions options{ChangesColumns::defaultVisibleColumns(), ChangesColumns::defaultNewHours,
                                   ChangesColumns::defaultStaleDays,
                                   QDateTime(QDate(2025, 3, 10), QTime(12, 0), Qt::UTC)};
    std::map<Key, QList<qint64>> board;
    // Creates an entry for each column up front. A column that receives nothing then shows as an
    // empty list and makes the comparison fail, instead of going unnoticed.
    for (const Key key : allChangesColumnKeys)
        board[key];
    for (const YarrowPullRequest& pr : envelope->pullRequests)
        board[ChangesColumns::bucket(toBucketable(pr), options)].append(pr.prNumber);

    // Nine numbers for nine pull requests, so none is lost or placed twice. Within a column they
    // keep the order of the list, as 102 before 109.
    const std::map<Key, QList<qint64>> expected{
        {Key::new_, {101}},      {Key::open, {107}},         {Key::inReview, {102, 109}},
        {Key::changesRequested, {105}}, {Key::approved, {103}}, {Key::stale, {7, 8}},
        {Key::merged, {99}},
    };
    EXPECT_EQ(board, expected);

    const YarrowPullRequest& first = envelope->pullRequests[0];
    EXPECT_EQ(first.htmlURL, QUrl(u"https://git.example/velk/app/pull/101"_s));
    EXPECT_EQ(first.lastEventAt, QDateTime(QDate(2025, 3, 10), QTime(9, 15, 0, 250), Qt::UTC));
    EXPECT_EQ(first.labels, (QStringList{u"auth"_s, u"feature"_s}));
    EXPECT_EQ(first.additions, 340);
    EXPECT_FALSE(first.latestReviewState.has_value());
    EXPECT_EQ(first.featureTagIDs, QList<QUuid>{envelope->featureTags[0].id});
    EXPECT_EQ(envelope->featureTags[0].icon, u"key"_s);
    EXPECT_FALSE(envelope->featureTags[1].icon.has_value());

    const YarrowPullRequest& second = envelope->pullRequests[1];
    ASSERT_EQ(second.requestedReviewers.size(), 2);
    // A reviewer with no readable members equals a default one but keeps its place in the list, so
    // the count stays at 2.
    EXPECT_EQ(second.requestedReviewers[1], YarrowReviewer{});
    EXPECT_EQ(second.lastEventAt, QDateTime(QDate(2025, 3, 9), QTime(15, 0), Qt::UTC));

    // The unset side of the same members: lists come back empty, while dates, counts and URLs have
    // no value.
    const YarrowPullRequest& draft = envelope->pullRequests[6];
    EXPECT_TRUE(draft.draft);
    EXPECT_FALSE(draft.openedAt.has_value());
    EXPECT_TRUE(draft.labels.isEmpty());
    EXPECT_TRUE(draft.featureTagIDs.isEmpty());
    EXPECT_FALSE(draft.additions.has_value());
    EXPECT_FALSE(draft.htmlURL.has_value());
}

TEST(YarrowPullRequest, OptionalMembersFallBackEachOnItsOwn)
{
    // Only the four required members are given, which is enough for a record: lists are empty and
    // both flags false.
    const auto bare = pullRequest({});
    ASSERT_TRUE(bare.has_value());
    EXPECT_TRUE(bare->assignees.isEmpty() && bare->requestedReviewers.isEmpty() && bare->labels.isEmpty()
                && bare->featureTagIDs.isEmpty());
    EXPECT_FALSE(bare->merged || bare->draft);

    // These members never fail the record. An unreadable one falls back alone and its neighbours
    // are still read: "merged":"true" leaves the flag false, as text is not converted, while
    // status next to it reads "merged". Likewise a date without a zone is dropped and created_at
    // is kept.
    const struct {
        const char* name;
        QByteArray members;
        // A predicate instead of an expected record lets a row look at just the members it is
        // about, or at what toBucketable() derives from them.
        std::function<bool(const YarrowPullRequest&)> holds;
    } cases[] = {
        {"merged as text", R"("merged":"true","status":"merged")",
         [](const auto& p) { return !p.merged && p.status == u"merged"_s; }},
        {"merged as number", R"("merged":1)", [](const auto& p) { return !p.merged; }},
        {"draft null", R"("draft":null)", [](const auto& p) { return !p.draft; }},
        {"empty URL", R"("html_url":"","author_avatar_url":"https://a.example/x")",
         [](const auto& p) { return !p.htmlURL && p.authorAvatarURL == QUrl(u"https://a.example/x"_s); }},
        {"zoneless opening date", R"("opened_at":"2025-03-10T08:00:00","created_at":"2025-03-01T00:00:00Z")",
         [](const auto& p) { return !p.openedAt && p.createdAt.has_value(); }},
        {"reviewer that is a number empties the list",
         R"("requested_reviewers":[{"login":"ana"},5])",
         [](const auto& p) { return p.requestedReviewers.isEmpty() && toBucketable(p).requestedReviewerCount == 0; }},
        {"empty reviewer object counts",
         R"("requested_reviewers":[{}])",
         [](const auto& p) { return toBucketable(p).requestedReviewerCount == 1; }},
        {"reviewer members fall back alone", R"("assignees":[{"login":7,"avatar_url":"https://a.example/y"}])",
         [](const auto& p) {
             // A wrong type inside a reviewer costs only that member: login 7 is dropped and the
             // avatar stays. A list element that is no object at all, like the 5 two rows up,
             // empties the whole list, so even "ana" is not counted.
             return p.assignees.size() == 1 && !p.assignees[0].login && p.assignees[0].avatarURL.has_value();
         }},
        {"count with a fraction", R"("files_changed_count":2.5,"deletions":4)",
         [](const auto& p) { return !p.filesChangedCount && p.deletions == 4; }},
        {"text members of another type", R"("state":1,"head_ref":["x"],"draft_reason":false)",
         [](const auto& p) { return !p.state && !p.headRef && !p.draftReason; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pr = pullRequest(c.members);
        ASSERT_TRUE(pr.has_value()) << pr.error().description().toStdString();
        EXPECT_TRUE(c.holds(*pr));
    }
}

TEST(YarrowPullRequest, EqualityCoversEveryMember)
{
    const auto a = pullRequest(R"("labels":["x"],"additions":3)");
    const auto b = pullRequest(R"("labels":["x"],"additions":3)");
    const auto c = pullRequest(R"("labels":["x"],"additions":4)");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(qHash(*a), qHash(*b));
    EXPECT_NE(*a, *c);
    // Additions that are unset differ from additions of 3, so a missing count is not taken for a
    // number.
    EXPECT_NE(*a, *pullRequest(R"("labels":["x"])"));
}

TEST(YarrowChangesListEnvelope, StrictPartsFailTheWholeList)
{
    // Both are valid by themselves, so a row built from them fails only for the defect it adds.
    const QByteArray goodPr = R"({"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","repository":"r","pr_number":1,"title":"t"})";
    const QByteArray goodTag = R"({"id":"9b2c1e4a-6d3f-4a8b-9c7e-1f2a3b4c5d6e","name":"n"})";
    // The required members of a pull request and of a tag are strict, and one bad element fails
    // the list even after a good one, as in the row without a title. A tag's icon is optional but
    // strict: the number 5 fails here, whereas a pull request's optional text of the wrong type
    // just falls back.
    const struct {
        const char* name;
        QByteArray json;
    } cases[] = {
        {"pr number as text",
         R"({"pull_requests":[{"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","repository":"r","pr_number":"1","title":"t"}],"feature_tags":[]})"},
        {"title missing",
         "{\"pull_requests\":[" + goodPr + R"(,{"id":"3f2504e0-4f89-41d3-9a0c-0305e82c3302","repository":"r","pr_number":2}],"feature_tags":[]})"},
        {"id not a UUID", R"({"pull_requests":[{"id":"3","repository":"r","pr_number":1,"title":"t"}],"feature_tags":[]})"},
        {"pull request not an object", R"({"pull_requests":[5],"feature_tags":[]})"},
        {"no feature tags", "{\"pull_requests\":[" + goodPr + "]}"},
        {"tag icon as number", R"({"pull_requests":[],"feature_tags":[{"id":"9b2c1e4a-6d3f-4a8b-9c7e-1f2a3b4c5d6e","name":"n","icon":5}]})"},
        {"tag without name", R"({"pull_requests":[],"feature_tags":[{"id":"9b2c1e4a-6d3f-4a8b-9c7e-1f2a3b4c5d6e"}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decoder().decode<YarrowChangesListEnvelope>(c.json).has_value());
    }
    // The counterpart to the rows above: the same two pieces, joined properly, do decode.
    EXPECT_TRUE(decoder()
                    .decode<YarrowChangesListEnvelope>("{\"pull_requests\":[" + goodPr + "],\"feature_tags\":[" + goodTag + "]}")
                    .has_value());
}

TEST(YarrowChangesViewSettings, EffectiveIsRequiredAndOtherLevelsStrictWhenPresent)
{
    // "bogus" is there to show that column names are read as plain strings. Decoding keeps an
    // unknown one and does not reject or drop it.
    const QByteArray block = R"({"visible_columns":["open","bogus"],"new_hours":24,"stale_days":7})";
    const auto minimal = decoder().decode<YarrowChangesViewSettings>("{\"effective\":" + block + "}");
    ASSERT_TRUE(minimal.has_value());
    EXPECT_EQ(minimal->effective,
              (YarrowChangesViewSettings::Block{{u"open"_s, u"bogus"_s}, 24, 7}));
    EXPECT_FALSE(minimal->userOverride.has_value());
    EXPECT_FALSE(minimal->appDefault.has_value());

    // A null override reads the same as an absent one. The default is built from the same text as
    // the effective block, so the two must be equal.
    const auto full = decoder().decode<YarrowChangesViewSettings>(
        "{\"effective\":" + block + ",\"user_override\":null,\"app_default\":" + block + "}");
    ASSERT_TRUE(full.has_value());
    EXPECT_FALSE(full->userOverride.has_value());
    EXPECT_EQ(full->appDefault, full->effective);

    // An empty object is not the same as null: it counts as present and fails for its missing
    // members. The other two have the hours as text and no effective block.
    for (const QByteArray& bad : {QByteArray("{\"effective\":" + block + ",\"user_override\":{}}"),
                                  QByteArray(R"({"effective":{"visible_columns":[],"new_hours":"12","stale_days":5}})"),
                                  QByteArray(R"({"user_override":null})")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(decoder().decode<YarrowChangesViewSettings>(bad).has_value());
    }
}

TEST(YarrowChangesViewSettingsPatch, LeavesUnsetMembersOut)
{
    // A patch with nothing set is an empty object. Unset members are left out rather than written
    // as null, so the JSON names just what is to change.
    EXPECT_EQ(parsed(YarrowChangesViewSettingsPatch{}.toJson()), QJsonObject{});
    YarrowChangesViewSettingsPatch reset;
    reset.reset = true;
    EXPECT_EQ(parsed(reset.toJson()), (QJsonObject{{u"reset"_s, true}}));
    // `reset` is not touched here, and its key must be missing from the result, not written as
    // false.
    YarrowChangesViewSettingsPatch edit;
    edit.visibleColumns = QStringList{u"new"_s, u"merged"_s};
    edit.newHours = 24;
    edit.staleDays = 7;
    EXPECT_EQ(parsed(edit.toJson()),
              (QJsonObject{{u"visible_columns"_s, QJsonArray{u"new"_s, u"merged"_s}},
                           {u"new_hours"_s, 24},
                           {u"stale_days"_s, 7}}));
}

TEST(YarrowChangesResults, SyncAndRetagDecodeAsTheirTablesSay)
{
    // Both sync members are required, and the count must be whole, so 1.5 is refused and not
    // rounded.
    const auto sync = decoder().decode<YarrowChangesSyncResult>(R"({"queued":3,"repositories":["a/b"]})");
    ASSERT_TRUE(sync.has_value());
    EXPECT_EQ(*sync, (YarrowChangesSyncResult{3, {u"a/b"_s}}));
    EXPECT_FALSE(decoder().decode<YarrowChangesSyncResult>(R"({"queued":3})").has_value());
    EXPECT_FALSE(decoder().decode<YarrowChangesSyncResult>(R"({"queued":1.5,"repositories":[]})").has_value());

    // Both retag members may be absent, and an empty object equals a default result.
    const auto empty = decoder().decode<YarrowChangesRetagResult>("{}");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, YarrowChangesRetagResult{});
    const auto done = decoder().decode<YarrowChangesRetagResult>(R"({"processing":false,"results":{"updated":4}})");
    ASSERT_TRUE(done.has_value());
    // The member is optional, and an unset optional never equals false, so this also proves that a
    // value was read.
    EXPECT_EQ(done->processing, false);
    EXPECT_EQ(done->results, YarrowChangesRetagResult::Results{4});
    // Optional stops at absence: once `results` is there it needs its `updated` count, and
    // `processing` must be a real boolean.
    EXPECT_FALSE(decoder().decode<YarrowChangesRetagResult>(R"({"results":{}})").has_value());
    EXPECT_FALSE(decoder().decode<YarrowChangesRetagResult>(R"({"processing":"yes"})").has_value());
}

} // namespace
