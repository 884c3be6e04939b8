/*
 * Turns the service's JSON for the changes board into typed records, and a settings patch back
 * into JSON. A fromJson() wraps the value in a JsonObjectReader, reads the members one after
 * another into a local record and lets finish() give back either that record or the failure, so
 * nothing returns early on a bad member. Envelopes and settings nest other records, whose own
 * fromJson() applies its own rules to the inner objects. The hash functions belong to the
 * defaulted equality operators in the header, and toBucketable() narrows a pull request to what
 * column sorting needs.
 */
#include "YarrowChangesRecords.h"

#include "HashFields.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace velk::yarrow {

JsonResult<YarrowReviewer> YarrowReviewer::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowReviewer reviewer;
    // Both members are read leniently, so one reviewer without a usable login or avatar does not
    // cost the pull request its whole reviewer list.
    reader.lenient(u"login", reviewer.login);
    reader.lenient(u"avatar_url", reviewer.avatarURL);
    return reader.finish(std::move(reviewer));
}

// Covers the same members as the defaulted operator==, so that equal reviewers hash alike. A
// member left out of equality must not be added here.
size_t qHash(const YarrowReviewer& reviewer, size_t seed)
{
    return hashFields(seed, reviewer.login, reviewer.avatarURL);
}

JsonResult<YarrowPullRequest> YarrowPullRequest::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowPullRequest pr;
    // These four decide whether the pull request decodes at all; the calls after them can only
    // leave a member at its default. Moving a member between the two groups therefore changes
    // which answers are accepted.
    reader.required(u"id", pr.id);
    reader.required(u"repository", pr.repository);
    reader.required(u"pr_number", pr.prNumber);
    reader.required(u"title", pr.title);
    reader.lenient(u"html_url", pr.htmlURL);
    reader.lenient(u"state", pr.state);
    reader.lenient(u"status", pr.status);
    reader.lenient(u"merged", pr.merged);
    reader.lenient(u"draft", pr.draft);
    reader.lenient(u"merged_at", pr.mergedAt);
    reader.lenient(u"closed_at", pr.closedAt);
    reader.lenient(u"opened_at", pr.openedAt);
    reader.lenient(u"last_event_at", pr.lastEventAt);
    reader.lenient(u"author_login", pr.authorLogin);
    reader.lenient(u"author_avatar_url", pr.authorAvatarURL);
    // The lists fall back as a whole: a single unusable element in "labels" gives an empty list,
    // not a shorter one, while the other members keep their values.
    reader.lenient(u"assignees", pr.assignees);
    reader.lenient(u"requested_reviewers", pr.requestedReviewers);
    reader.lenient(u"labels", pr.labels);
    reader.lenient(u"files_changed_count", pr.filesChangedCount);
    reader.lenient(u"additions", pr.additions);
    reader.lenient(u"deletions", pr.deletions);
    reader.lenient(u"feature_tag_ids", pr.featureTagIDs);
    reader.lenient(u"latest_review_state", pr.latestReviewState);
    reader.lenient(u"latest_reviewed_at", pr.latestReviewedAt);
    reader.lenient(u"latest_reviewed_by", pr.latestReviewedBy);
    reader.lenient(u"latest_reviewed_by_avatar", pr.latestReviewedByAvatar);
    reader.lenient(u"head_ref", pr.headRef);
    reader.lenient(u"head_sha", pr.headSHA);
    reader.lenient(u"base_ref", pr.baseRef);
    reader.lenient(u"created_at", pr.createdAt);
    reader.lenient(u"updated_at", pr.updatedAt);
    reader.lenient(u"draft_reason", pr.draftReason);
    return reader.finish(std::move(pr));
}

// Hashes the 32 members that operator== compares, in two calls. The result of the first call is
// the seed of the second, so the final value depends on both groups; passing the original seed
// again would drop the first 17 members from the hash.
size_t qHash(const YarrowPullRequest& pr, size_t seed)
{
    seed = hashFields(seed, pr.id, pr.repository, pr.prNumber, pr.title, pr.htmlURL, pr.state, pr.status,
                      pr.merged, pr.draft, pr.mergedAt, pr.closedAt, pr.openedAt, pr.lastEventAt,
                      pr.authorLogin, pr.authorAvatarURL, pr.assignees, pr.requestedReviewers);
    return hashFields(seed, pr.labels, pr.filesChangedCount, pr.additions, pr.deletions, pr.featureTagIDs,
                      pr.latestReviewState, pr.latestReviewedAt, pr.latestReviewedBy,
                      pr.latestReviewedByAvatar, pr.headRef, pr.headSHA, pr.baseRef, pr.createdAt,
                      pr.updatedAt, pr.draftReason);
}

BucketablePR toBucketable(const YarrowPullRequest& pr)
{
    // The values are matched to BucketablePR by position, not by name. Four neighbours are
    // optional dates, so swapping two of them would still compile and put pull requests in the
    // wrong column. Of the requested reviewers only their number is passed on.
    return BucketablePR{pr.status,    pr.openedAt,          pr.lastEventAt,
                        pr.updatedAt, pr.createdAt,         pr.latestReviewState,
                        pr.requestedReviewers.size()};
}

JsonResult<YarrowFeatureTag> YarrowFeatureTag::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowFeatureTag tag;
    reader.required(u"id", tag.id);
    reader.required(u"name", tag.name);
    // Only the icon may be missing; a tag without an id or a name fails to decode.
    reader.optional(u"icon", tag.icon);
    return reader.finish(std::move(tag));
}

size_t qHash(const YarrowFeatureTag& tag, size_t seed)
{
    return hashFields(seed, tag.id, tag.name, tag.icon);
}

JsonResult<YarrowChangesListEnvelope> YarrowChangesListEnvelope::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowChangesListEnvelope envelope;
    // Both arrays must be present, even when there is nothing to list: an answer without
    // "feature_tags" is a failure, not an empty list of tags.
    reader.required(u"pull_requests", envelope.pullRequests);
    reader.required(u"feature_tags", envelope.featureTags);
    return reader.finish(std::move(envelope));
}

JsonResult<YarrowChangesViewSettings::Block> YarrowChangesViewSettings::Block::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    Block block;
    // A block is complete or it fails: there is no falling back to another level for a single
    // missing member.
    reader.required(u"visible_columns", block.visibleColumns);
    reader.required(u"new_hours", block.newHours);
    reader.required(u"stale_days", block.staleDays);
    return reader.finish(std::move(block));
}

JsonResult<YarrowChangesViewSettings> YarrowChangesViewSettings::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowChangesViewSettings settings;
    // The effective block is the one a caller can count on; the override and the default may each
    // be absent.
    reader.required(u"effective", settings.effective);
    reader.optional(u"user_override", settings.userOverride);
    reader.optional(u"app_default", settings.appDefault);
    return reader.finish(std::move(settings));
}

// Tests whether a member is set, not its value: a zero, a false or an empty column list is still
// sent. With only newHours set to 24 the result is {"new_hours":24}; with nothing set it is {}.
QJsonObject YarrowChangesViewSettingsPatch::toJson() const
{
    QJsonObject object;
    if (visibleColumns)
        object.insert(u"visible_columns"_s, QJsonArray::fromStringList(*visibleColumns));
    if (newHours)
        object.insert(u"new_hours"_s, *newHours);
    if (staleDays)
        object.insert(u"stale_days"_s, *staleDays);
    if (reset)
        object.insert(u"reset"_s, *reset);
    return object;
}

JsonResult<YarrowChangesSyncResult> YarrowChangesSyncResult::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowChangesSyncResult result;
    reader.required(u"queued", result.queued);
    reader.required(u"repositories", result.repositories);
    return reader.finish(std::move(result));
}

JsonResult<YarrowChangesRetagResult::Results> YarrowChangesRetagResult::Results::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    Results results;
    reader.required(u"updated", results.updated);
    return reader.finish(std::move(results));
}

JsonResult<YarrowChangesRetagResult> YarrowChangesRetagResult::fromJson(const QJsonValue& value)
{
    JsonObjectReader reader(value);
    YarrowChangesRetagResult result;
    // Neither member is required, so an empty object decodes to a result with both absent. Callers
    // must test each before reading it.
    reader.optional(u"processing", result.processing);
    reader.optional(u"results", result.results);
    return reader.finish(std::move(result));
}

} // namespace velk::yarrow
