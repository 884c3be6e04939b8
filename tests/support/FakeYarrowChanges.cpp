/*
 * Builds the JSON bodies of the change list and of the view settings from plain values. Optional
 * fields that are unset are left out of a pull request, so a test controls which keys the client
 * sees. The functions keep no state, and lists are written in the order given.
 */
#include "FakeYarrowChanges.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace velk::yarrow::test {

namespace {

QJsonValue dateValue(const std::optional<QDateTime>& date)
{
    // Qt::ISODate writes whole seconds, so milliseconds are lost and a test comparing dates should
    // use whole seconds. An unset date becomes null, which put() in toJson() then leaves out.
    return date ? QJsonValue(date->toUTC().toString(Qt::ISODate)) : QJsonValue();
}

} // namespace

QUuid FakePullRequest::idFor(int number)
{
    // The number is padded with zeros to the twelve digits of the last group: 7 gives
    // 5e1a0000-0000-4000-8000-000000000007. It must not be negative, as a minus sign would make
    // the text no valid UUID.
    return QUuid(u"5e1a0000-0000-4000-8000-%1"_s.arg(number, 12, 10, QLatin1Char('0')));
}

QJsonObject FakePullRequest::toJson() const
{
    QJsonObject object{{u"id"_s, idFor(number).toString(QUuid::WithoutBraces)},
                       {u"repository"_s, repository},
                       {u"pr_number"_s, number},
                       {u"title"_s, title},
                       {u"draft"_s, draft}};
    // Drops null and undefined values, so an unset field has no key at all. An optional that holds
    // an empty string is still written.
    const auto put = [&object](const QString& key, const QJsonValue& value) {
        if (!value.isNull() && !value.isUndefined())
            object.insert(key, value);
    };
    put(u"status"_s, status ? QJsonValue(*status) : QJsonValue());
    put(u"author_login"_s, author ? QJsonValue(*author) : QJsonValue());
    put(u"author_avatar_url"_s, avatarURL ? QJsonValue(*avatarURL) : QJsonValue());
    put(u"opened_at"_s, dateValue(openedAt));
    // One field feeds both keys, so opened_at and created_at cannot differ in these bodies.
    put(u"created_at"_s, dateValue(openedAt));
    put(u"last_event_at"_s, dateValue(lastEventAt));
    put(u"latest_review_state"_s, latestReviewState ? QJsonValue(*latestReviewState) : QJsonValue());
    put(u"html_url"_s, htmlURL ? QJsonValue(*htmlURL) : QJsonValue());
    QJsonArray tags;
    for (const QUuid& id : featureTagIDs)
        tags.append(id.toString(QUuid::WithoutBraces));
    // Written even when there are no tags, as an empty array.
    object.insert(u"feature_tag_ids"_s, tags);
    return object;
}

// The tag ids inside the pull requests are not matched against `tags`, so a test can name a tag
// that the list does not define.
QByteArray changesListBody(const QList<FakePullRequest>& pullRequests, const QList<FakeFeatureTag>& tags)
{
    QJsonArray prs;
    for (const FakePullRequest& pr : pullRequests)
        prs.append(pr.toJson());
    QJsonArray tagArray;
    for (const FakeFeatureTag& tag : tags)
        tagArray.append(QJsonObject{{u"id"_s, tag.id.toString(QUuid::WithoutBraces)}, {u"name"_s, tag.name}});
    return QJsonDocument(QJsonObject{{u"pull_requests"_s, prs}, {u"feature_tags"_s, tagArray}}).toJson(QJsonDocument::Compact);
}

QByteArray viewSettingsBody(const QStringList& columns, int newHours, int staleDays, bool userOverride)
{
    const QJsonObject block{{u"visible_columns"_s, QJsonArray::fromStringList(columns)},
                            {u"new_hours"_s, newHours},
                            {u"stale_days"_s, staleDays}};
    QJsonObject object{{u"effective"_s, block}};
    // Without an override the key is absent, not null.
    if (userOverride)
        object.insert(u"user_override"_s, block);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace velk::yarrow::test
